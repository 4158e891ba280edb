// What a tooltip or a menu shows and a screen reader reads of a text: all of
// it, or its first thousand characters and an ellipsis, never half a
// character; and a name from outside escaped before it is shown.
#include <gtest/gtest.h>

#include <QString>

#include "platform/appkit/drawing/DisplayText.h"

namespace {

using appkit::kLongestReadableText;
using appkit::readableText;

std::string times(int count, const std::string& piece) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

TEST(ReadableTextTest, LongTextsAreCutAtAThousandCharactersThatAReaderSeesWhole) {
  const std::string ellipsis = "\u2026";
  const std::string a = "a";
  const std::string tram = "\u96fb";                        // three bytes, one unit
  const std::string face = "\U0001F600";                    // four bytes, two units
  const std::string accented = "e\u0301";                   // two units, one character
  const std::string family = "\U0001F468\u200D\U0001F469";  // joined: five units
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"short", "Morning Tram", "Morning Tram"},
      {"empty", "", ""},
      {"exactly the longest", times(1000, a), times(1000, a)},
      {"one more", times(1001, a), times(1000, a) + ellipsis},
      {"three-byte characters", times(1500, tram), times(1000, tram) + ellipsis},
      {"exactly the longest in three bytes", times(1000, tram), times(1000, tram)},
      // 999 units, then a pair that would end past the thousandth unit.
      {"a pair across the cut", times(999, a) + times(3, face), times(999, a) + ellipsis},
      {"an accent across the cut", times(999, a) + times(2, accented), times(999, a) + ellipsis},
      {"a joined emoji across the cut", times(997, a) + family + "b", times(997, a) + ellipsis},
      {"a megabyte", times(1 << 20, "x"), times(1000, "x") + ellipsis},
  };
  for (const auto& c : cases) {
    const std::string shown = readableText(c.text);
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_LE(QString::fromStdString(shown).size(), kLongestReadableText + 1) << c.what;
  }
}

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

TEST(DisplayTextTest, AnEscapedNameIsCutAsAnyText) {
  const std::string ellipsis = "\u2026";
  EXPECT_EQ(appkit::escapedForDisplay(std::string(1000, 'x')), std::string(1000, 'x'));
  EXPECT_EQ(appkit::escapedForDisplay(std::string(1 << 20, 'x')),
            std::string(1000, 'x') + ellipsis);
}

}  // namespace
