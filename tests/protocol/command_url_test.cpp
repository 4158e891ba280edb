#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "protocol/CommandURL.h"
#include "protocol/PrintableText.h"

namespace protocol {
namespace {

// A row that expects a command leaves errorPart empty. A row that expects a refusal must fill it,
// because an empty fragment is found in every string and would accept any reason.
struct Case {
  std::string name;
  std::string url;
  std::optional<Command> expected;  // none: refused
  std::string errorPart = {};       // what the reason names
};

// GoogleTest finds this by argument-dependent lookup and shows a case by its name; without it a
// failure would dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const Case kCases[] = {
    // What the widget sends.
    {"Previous", "vesk://previous", Command{CommandKind::Previous}},
    {"TogglePlay", "vesk://togglePlay", Command{CommandKind::TogglePlay}},
    {"Next", "vesk://next", Command{CommandKind::Next}},
    {"SeekHalf", "vesk://seek?0.500000", Command{CommandKind::Seek, 0.5}},
    {"SeekStart", "vesk://seek?0.000000", Command{CommandKind::Seek, 0.0}},
    {"SeekEnd", "vesk://seek?1.000000", Command{CommandKind::Seek, 1.0}},
    {"SeekRounded", "vesk://seek?0.123457", Command{CommandKind::Seek, 0.123457}},
    {"SchemeInCapitals", "VESK://next", Command{CommandKind::Next}},
    // Other plain decimals a player may meet.
    {"SeekShortForm", "vesk://seek?0.5", Command{CommandKind::Seek, 0.5}},
    {"SeekWholeNumber", "vesk://seek?1", Command{CommandKind::Seek, 1.0}},
    {"SeekNegativeZero", "vesk://seek?-0.000000", Command{CommandKind::Seek, 0.0}},
    {"SeekLeadingPoint", "vesk://seek?.25", Command{CommandKind::Seek, 0.25}},
    {"SeekPlusSign", "vesk://seek?+0.25", Command{CommandKind::Seek, 0.25}},
    // Seek bounds.
    {"SeekBelowStart", "vesk://seek?-0.000001", std::nullopt, "outside 0 to 1"},
    {"SeekPastEnd", "vesk://seek?1.000001", std::nullopt, "outside 0 to 1"},
    {"SeekHuge", "vesk://seek?" + std::string(200, '9'), std::nullopt, "outside 0 to 1"},
    // Numbers that are not finite, or not plain decimals.
    {"SeekNaN", "vesk://seek?nan", std::nullopt, "no decimal number"},
    {"SeekInfinity", "vesk://seek?inf", std::nullopt, "no decimal number"},
    {"SeekMinusInfinity", "vesk://seek?-infinity", std::nullopt, "no decimal number"},
    {"SeekExponent", "vesk://seek?5e-1", std::nullopt, "no decimal number"},
    {"SeekHexadecimal", "vesk://seek?0x1p-1", std::nullopt, "no decimal number"},
    {"SeekComma", "vesk://seek?0,5", std::nullopt, "no decimal number"},
    {"SeekTrailingText", "vesk://seek?0.5&x=1", std::nullopt, "no decimal number"},
    {"SeekBarePoint", "vesk://seek?.", std::nullopt, "no decimal number"},
    {"SeekKeyValue", "vesk://seek?position=0.5", std::nullopt, "no decimal number"},
    {"SeekWithoutNumber", "vesk://seek?", std::nullopt, "needs a position"},
    {"SeekWithoutQuery", "vesk://seek", std::nullopt, "needs a position"},
    // Malformed URLs and unknown commands.
    {"CommandInWrongCase", "vesk://toggleplay", std::nullopt, "unknown command"},
    {"UnknownCommand", "vesk://rewind", std::nullopt, "unknown command"},
    {"TrailingSlash", "vesk://next/", std::nullopt, "unknown command"},
    {"PercentEncoded", "vesk://toggle%50lay", std::nullopt, "unknown command"},
    {"EmptyCommand", "vesk://", std::nullopt, "unknown command"},
    // The bridge's own commands are no player's.
    {"ChoosePlayerIsTheBridges", "vesk://choosePlayer?id=mpv", std::nullopt, "unknown command"},
    {"RaiseIsTheBridges", "vesk://raise", std::nullopt, "unknown command"},
    {"ArgumentOnNext", "vesk://next?1", std::nullopt, "takes no argument"},
    {"EmptyArgumentOnNext", "vesk://next?", std::nullopt, "takes no argument"},
    {"OtherScheme", "http://next", std::nullopt, "no vesk:// URL"},
    {"NoScheme", "next", std::nullopt, "no vesk:// URL"},
    {"SingleSlash", "vesk:/next", std::nullopt, "no vesk:// URL"},
    {"Empty", "", std::nullopt, "no vesk:// URL"},
    {"TooLong", "vesk://seek?0." + std::string(300, '1'), std::nullopt, "too long"},
};

class CommandURLTest : public testing::TestWithParam<Case> {};

TEST_P(CommandURLTest, ReadsOnlyTheFourCommands) {
  const Case& c = GetParam();
  const ParsedCommand parsed = parseCommandURL(c.url);
  // Comparing the optionals catches both mistakes at once: a command read from a URL that should
  // be refused, and a refusal or a wrong command where one was expected.
  EXPECT_EQ(parsed.command, c.expected) << parsed.error;
  if (c.expected) {
    EXPECT_TRUE(parsed.error.empty()) << parsed.error;
  } else {
    // Looks for a fragment only, so the rest of the reason can be reworded or quote the URL
    // without breaking the table.
    EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
  }
}

// The lambda names each instance after its row, as in
// Cases/CommandURLTest.ReadsOnlyTheFourCommands/SeekHalf, instead of by its index.
INSTANTIATE_TEST_SUITE_P(Cases, CommandURLTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

TEST(CommandURLReport, QuotesWhatItRefusesWithoutControlCharacters) {
  // A URL can carry anything; the report must not let it draw on a terminal.
  const ParsedCommand parsed = parseCommandURL("vesk://\x1b[2Jgone\nfake line");
  ASSERT_FALSE(parsed.command);
  EXPECT_EQ(parsed.error.find('\x1b'), std::string::npos) << parsed.error;
  EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  // The doubled backslashes stand for visible text: the ESC byte has become the four characters
  // \x1b, and the harmless [2J after it stays as it was.
  EXPECT_NE(parsed.error.find("\\x1b[2Jgone\\x0afake line"), std::string::npos) << parsed.error;
}

TEST(PrintableText, EscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string text, shown;
  } const cases[] = {
      {"plain", "\"plain\""},
      {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5",
       "\"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\x1b[2J\x7f", "\"\\x1b[2J\\x7f\""},
      // C1 controls as code points: CSI (U+009B) clears a screen as ESC [ does.
      {"\xc2\x9b"
       "2J\xc2\x85",
       "\"\\u009b2J\\u0085\""},
      // C1 controls as raw bytes, and other bytes that are no UTF-8.
      {"\x9b"
       "2J\x90x\xc3",
       "\"\\x9b2J\\x90x\\xc3\""},
      {"\xc0\xaf\xed\xa0\x80", "\"\\xc0\\xaf\\xed\\xa0\\x80\""},
      // U+00A0 and up are text.
      {"\xc2\xa0\xc2\xbf", "\"\xc2\xa0\xc2\xbf\""},
      // The bidirectional controls would turn the rest of the line around:
      // ALM, LRM, RLM, LRE to RLO, LRI to PDI.
      {"a\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f", "\"a\\u061c\\u200e\\u200f\""},
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae",
       "\"\\u202a\\u202b\\u202c\\u202d\\u202e\""},
      {"gpj.\xe2\x81\xa6txt\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
       "\"gpj.\\u2066txt\\u2067\\u2068\\u2069\""},
      // Their neighbours are text: ZWJ, the line separator, the Arabic letters.
      {"\xe2\x80\x8d\xe2\x80\xa8\xe2\x81\xa0\xd8\x9b\xd8\xa8",
       "\"\xe2\x80\x8d\xe2\x80\xa8\xe2\x81\xa0\xd8\x9b\xd8\xa8\""},
  };
  for (const Case& c : cases) EXPECT_EQ(printableText(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace protocol
