/*
 * Checks how a command line becomes a HostOptions, or one line saying why it cannot.
 * parseHostOptions returns both sides at once: options is set when the line is accepted, and error
 * holds the text when it is not. The first tests cover accepted lines, from the defaults to the
 * two ways of giving a value, and then the runs that take a different action. The later ones pin
 * the exact wording of the faults and make sure that the usage text names the options.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/HostOptions.h"

namespace {

using host::HostOptions;
using host::parseHostOptions;

// An empty command line is valid and opens the window. These numbers are what users get without
// options, so changing a default has to be done here as well.
TEST(HostOptions, DefaultsOpenTheWindowAt320Points) {
  const auto parsed = parseHostOptions({});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->action, HostOptions::Action::Run);
  EXPECT_FALSE(parsed.options->headless());
  EXPECT_EQ(parsed.options->width, 320.0);
  EXPECT_EQ(parsed.options->after, 1.5);
  EXPECT_EQ(parsed.options->scale, 1.0);
}

TEST(HostOptions, ValuesComeAfterAnEqualsSignOrAsTheNextArgument) {
  const auto parsed = parseHostOptions(
      {"--snapshot", "a b.png", "--after=0.25", "--scale", "2", "--width=280.5", "--describe"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const HostOptions& o = *parsed.options;
  // Either --snapshot or --describe makes a run headless, and the two may be combined.
  // --describe-file, tried below, does not.
  EXPECT_TRUE(o.headless());
  EXPECT_EQ(o.snapshotPath, "a b.png");
  EXPECT_TRUE(o.describe);
  EXPECT_EQ(o.after, 0.25);
  EXPECT_EQ(o.scale, 2.0);
  EXPECT_EQ(o.width, 280.5);

  const auto windowed = parseHostOptions({"--describe-file", "tree.json", "--width", "400"});
  ASSERT_TRUE(windowed.options) << windowed.error;
  EXPECT_EQ(windowed.options->describeFilePath, "tree.json");
  // 266 is the smallest width accepted, the limit itself included; the faults below try 265.5.
  EXPECT_EQ(parseHostOptions({"--width", "266"}).options->width, 266.0);
  // What was given, apart from what a default holds, for a running widget to apply.
  EXPECT_EQ(windowed.options->given, (std::set<std::string>{"--describe-file", "--width"}));
  EXPECT_TRUE(parseHostOptions({}).options->given.empty());
  EXPECT_FALSE(windowed.options->headless());
}

TEST(HostOptions, AboveKeepsTheWindowOverOthersAndAutostartRunsAlone) {
  const auto above = parseHostOptions({"--above"});
  ASSERT_TRUE(above.options) << above.error;
  EXPECT_TRUE(above.options->above);
  EXPECT_FALSE(parseHostOptions({}).options->above);
  // Both spellings of a value are tried, once for each state, so that "off" is seen to be read and
  // not merely taken from a default.
  for (const auto& [arguments, on] : std::vector<std::pair<std::vector<std::string>, bool>>{
           {{"--autostart", "on"}, true}, {{"--autostart=off"}, false}}) {
    const auto parsed = parseHostOptions(arguments);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->action, HostOptions::Action::Autostart);
    EXPECT_EQ(parsed.options->autostart, on);
  }
}

TEST(HostOptions, TheLookIsDarkLightOrAutoInAnyRun) {
  // Having no choice is kept apart from choosing dark, so that a look saved earlier is not
  // overridden by a run that names none.
  EXPECT_FALSE(parseHostOptions({}).options->appearance) << "none given: the kept look, else dark";
  for (const auto& [arguments, look] :
       std::vector<std::pair<std::vector<std::string>, host::LookChoice>>{
           {{"--appearance", "dark"}, host::LookChoice::Dark},
           {{"--appearance=light", "--above"}, host::LookChoice::Light},
           {{"--snapshot", "s.png", "--appearance", "auto"}, host::LookChoice::Auto}}) {
    const auto parsed = parseHostOptions(arguments);
    ASSERT_TRUE(parsed.options) << parsed.error;
    // The optional equals a plain value only when it holds one, so a missing look fails here too.
    EXPECT_EQ(parsed.options->appearance, look);
  }
}

TEST(HostOptions, HelpAndVersionWinOverEverythingElseThatParses) {
  EXPECT_EQ(parseHostOptions({"--describe", "--help"}).options->action, HostOptions::Action::Help);
  // Help wins although --version comes first, so the first action on the line does not settle it.
  EXPECT_EQ(parseHostOptions({"--version", "--help"}).options->action, HostOptions::Action::Help);
  EXPECT_EQ(parseHostOptions({"--version"}).options->action, HostOptions::Action::Version);
  // A fault is still a fault.
  EXPECT_FALSE(parseHostOptions({"--help", "--width", "0"}).options);
}

TEST(HostOptions, BadCommandLinesAreOneClearLine) {
  // The width rows below share this beginning and add the refused value in quotes: "0" makes the
  // line end in: not "0".
  const std::string width =
      "option --width wants a width in points from 266 (the narrowest at which the buttons and "
      "the times fit) to 4096, not ";
  // Numbers are plain decimals with a point: "1e3" is refused although 1000 lies within the range,
  // and so is the comma in "2,5". "-5" after --width is taken as its value, not as an unknown
  // option. Some rows hold options that are fine alone but not together, such as --above without a
  // window. In the last row the escape byte comes back as the four visible characters \x1b, so a
  // terminal shows the message instead of obeying it.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"picture.png"}, "unexpected argument \"picture.png\""},
      // No "--": the host takes no arguments that it could end options for.
      {{"--", "picture.png"}, "unknown option \"--\""},
      {{"--width"},
       "option --width needs a value: a width in points from 266 (the narrowest at which the "
       "buttons and the times fit) to 4096"},
      {{"--width", "0"}, width + "\"0\""},
      {{"--width", "-5"}, width + "\"-5\""},
      {{"--width", "1e3"}, width + "\"1e3\""},
      {{"--width", "320px"}, width + "\"320px\""},
      {{"--width", "120"}, width + "\"120\""},
      {{"--width", "265.5"}, width + "\"265.5\""},
      {{"--width=nan"}, width + "\"nan\""},
      {{"--describe", "--after", "-1"}, "option --after wants seconds from 0 to 3600, not \"-1\""},
      {{"--describe", "--scale", "0"},
       "option --scale wants a scale above 0 and up to 8, not \"0\""},
      {{"--describe", "--scale", "2,5"},
       "option --scale wants a scale above 0 and up to 8, not \"2,5\""},
      {{"--snapshot"}, "option --snapshot needs a file name"},
      {{"--snapshot="}, "option --snapshot needs a file name"},
      {{"--describe=yes"}, "option --describe takes no value"},
      {{"--help=me"}, "option --help takes no value"},
      {{"--after", "2"}, "--after and --scale go with --snapshot or --describe"},
      {{"--describe", "--describe-file", "t.json"},
       "--describe-file needs the window; --snapshot and --describe run without one"},
      {{"--describe", "--above"},
       "--above needs the window; --snapshot and --describe run without one"},
      {{"--autostart"}, "option --autostart wants on or off"},
      {{"--autostart", "yes"}, "option --autostart wants on or off"},
      {{"--autostart=on", "--above"}, "--autostart goes alone"},
      {{"--appearance"}, "option --appearance wants dark, light or auto"},
      {{"--appearance", "Dark"}, "option --appearance wants dark, light or auto, not \"Dark\""},
      {{"--appearance="}, "option --appearance wants dark, light or auto, not \"\""},
      {{"--autostart=on", "--appearance=light"}, "--autostart goes alone"},
      {{"--width", "3\x1b[2J"}, width + "\"3\\x1b[2J\""},
  };
  for (const auto& [arguments, error] : cases) {
    const auto parsed = parseHostOptions(arguments);
    EXPECT_FALSE(parsed.options) << arguments.front();
    // The whole text is compared, so a change of wording in the parser has to be repeated in the
    // table.
    EXPECT_EQ(parsed.error, error);
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

// The names are listed by hand, so a new option is checked only once it is added here.
TEST(HostOptions, TheUsageNamesEveryOption) {
  const std::string usage = host::hostUsageText();
  for (const char* option :
       {"--width", "--snapshot", "--after", "--scale", "--describe", "--describe-file", "--above",
        "--autostart", "--appearance", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // The text ends its own last line, so it can be printed as it is.
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
