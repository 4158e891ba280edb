/*
 * Checks how the bridge's command line is read, with one table of argument lists that must give an
 * action and perhaps a player's name, and one of lists that must give an error instead of options.
 */
#include <gtest/gtest.h>

#include "bridge/Options.h"

namespace {

using bridge::BridgeOptions;
using bridge::parseBridgeOptions;

using Action = BridgeOptions::Action;

TEST(BridgeOptions, ReadsWhatTheProgramTakes) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string player;
  };
  // No arguments means following players. After "--" even a word that starts with dashes is taken
  // as the URL, and --help wins over --version though it comes second.
  const Case cases[] = {
      {{}, Action::Follow, ""},
      {{"--player", "mpv"}, Action::Follow, "mpv"},
      {{"--player=vlc.instance7"}, Action::Follow, "vlc.instance7"},
      {{"vesk://next"}, Action::Deliver, ""},
      {{"--", "--odd-url"}, Action::Deliver, ""},
      {{"--help"}, Action::Help, ""},
      {{"--version"}, Action::Version, ""},
      {{"--version", "--help"}, Action::Help, ""},
  };
  for (const Case& c : cases) {
    const auto parsed = parseBridgeOptions(c.arguments);
    // Must stop the test on failure, as the lines below dereference the options.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->action, c.action);
    EXPECT_EQ(parsed.options->player, c.player);
  }
  EXPECT_EQ(parseBridgeOptions({"vesk://next"}).options->url, "vesk://next");
}

TEST(BridgeOptions, RefusesWithOneLineThatSaysWhy) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--player"}, "option --player needs a player's name"},
      {{"--player", ""}, "--player \"\" is no player's name"},
      {{"--player", "a/b"}, "--player \"a/b\" is no player's name"},
      {{"--player=..x"}, "is no player's name"},
      {{"--help=1"}, "option --help takes no value"},
      {{"vesk://next", "vesk://previous"}, "one URL at a time"},
      {{"--player", "mpv", "vesk://next"}, "--player follows players and takes no URL"},
  };
  for (const auto& [arguments, error] : cases) {
    const auto parsed = parseBridgeOptions(arguments);
    EXPECT_FALSE(parsed.options) << error;
    // The expected text may be just a part of the error, so wording around it can change without
    // breaking the test.
    EXPECT_NE(parsed.error.find(error), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

}  // namespace
