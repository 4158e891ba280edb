// What a tooltip or a menu shows of a text from outside: escaped and cut.
#include <gtest/gtest.h>

#include "platform/appkit/drawing/DisplayText.h"

namespace {

TEST(DisplayTextTest, ControlsSeparatorsAndBidiControlsAreWrittenOut) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"mpv", "mpv"},
      {"Alpha\nBeta\t", "Alpha\\u000ABeta\\u0009"},
      {"\x1b[31mred", "\\u001B[31mred"},
      {"C1\xc2\x85", "C1\\u0085"},
      {"del\x7f", "del\\u007F"},
      {"evil\u202egnp.exe", "evil\\u202Egnp.exe"},
      {"\u2066isolate\u2069 \u200f\u200e\u061c", "\\u2066isolate\\u2069 \\u200F\\u200E\\u061C"},
      {"line\u2028para\u2029", "line\\u2028para\\u2029"},
      // Letters of any script, emoji and a backslash are shown as they are.
      {"\u05e9\u05dc\u05d5\u05dd \U0001F3B5 AC\\DC", "\u05e9\u05dc\u05d5\u05dd \U0001F3B5 AC\\DC"},
  };
  for (const auto& [given, shown] : cases) EXPECT_EQ(appkit::escapedForDisplay(given), shown);
}

TEST(DisplayTextTest, ALongTextIsCutWithAnEllipsisNeverThroughAPair) {
  const std::string ellipsis = "\u2026";
  EXPECT_EQ(appkit::escapedForDisplay(std::string(1000, 'x')), std::string(1000, 'x'));
  EXPECT_EQ(appkit::escapedForDisplay(std::string(1 << 20, 'x')),
            std::string(1000, 'x') + ellipsis);
  // A pair of UTF-16 units straddling the cut goes whole.
  const QString emoji = QString(999, 'x') + QString::fromUtf8("\U0001F3B5") + "tail";
  EXPECT_EQ(appkit::cutForDisplay(emoji), QString(999, 'x') + QChar(0x2026));
}

}  // namespace
