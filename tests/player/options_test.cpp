/*
 * Feeds command lines to parseOptions and checks that each gives either options or an error, as
 * its row in the table says. The rows are the parameters of a single test body, so a new case
 * needs only a new row.
 */
#include <gtest/gtest.h>

#include "player/Options.h"

namespace {

using player::Options;
using player::ParsedOptions;
using player::parseOptions;

using Action = Options::Action;

// Rows fill these fields by position and may stop early, since those after `action` have defaults.
// A field inserted in the middle would shift the values of the longer rows.
struct Case {
  std::string name;
  std::vector<std::string> arguments;
  std::optional<Action> action;  // none: refused
  bool idle = false;
  std::optional<std::string> url = std::nullopt;
  std::string errorPart = {};
  bool paused = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const Case kCases[] = {
    {"Nothing", {}, Action::Play},
    {"Idle", {"--idle"}, Action::Play, true},
    {"Help", {"--help"}, Action::Help},
    {"HelpWinsOverVersion", {"--version", "--help"}, Action::Help},
    {"Version", {"--version"}, Action::Version},
    {"URL", {"vesk://next"}, Action::Deliver, false, "vesk://next"},
    // A malformed URL is the running player's to report, not a usage error.
    {"AnyTextAsURL", {"rewind"}, Action::Deliver, false, "rewind"},
    {"URLAfterDashes", {"--", "--idle"}, Action::Deliver, false, "--idle"},
    {"UnknownOption", {"--loud"}, std::nullopt, false, std::nullopt, "unknown option \"--loud\""},
    {"ShortOption", {"-h"}, std::nullopt, false, std::nullopt, "unknown option \"-h\""},
    {"ValueOnAFlag", {"--idle=yes"}, std::nullopt, false, std::nullopt, "--idle takes no value"},
    {"TwoURLs",
     {"vesk://next", "vesk://previous"},
     std::nullopt,
     false,
     std::nullopt,
     "one URL at a time"},
    {"IdleWithURL", {"--idle", "vesk://next"}, std::nullopt, false, std::nullopt, "takes no URL"},
    {"Paused", {"--paused"}, Action::Play, false, std::nullopt, {}, true},
    {"PausedWithURL",
     {"--paused", "vesk://next"},
     std::nullopt,
     false,
     std::nullopt,
     "takes no URL"},
};

class OptionsTest : public testing::TestWithParam<Case> {};

TEST_P(OptionsTest, ReadsTheCommandLine) {
  const Case& c = GetParam();
  const ParsedOptions parsed = parseOptions(c.arguments);
  // A refused line has no options to look into, so the checks end here. The error must contain the
  // row's fragment, not equal it, and fit on one line.
  if (!c.action) {
    ASSERT_FALSE(parsed.options);
    EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "more than one line";
    return;
  }
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->action, *c.action);
  EXPECT_EQ(parsed.options->idle, c.idle);
  EXPECT_EQ(parsed.options->paused, c.paused);
  // Both sides are optional, so a line without a URL must give none, not an empty string.
  EXPECT_EQ(parsed.options->url, c.url);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OptionsTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
