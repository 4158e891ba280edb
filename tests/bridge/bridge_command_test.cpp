// The bridge's own commands beside the widget's, and what it refuses.

#include "bridge/BridgeCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bridge::BridgeCommand;
using bridge::kMaxPlayerIdLength;
using bridge::parseBridgeCommandURL;
using bridge::ParsedBridgeCommand;

TEST(BridgeCommand, ReadsChoosePlayerAndRaiseBesideTheWidgetsCommands) {
  struct Case {
    std::string url;
    // No kind marks a URL that must be refused; this also decides how `idOrError` is read.
    std::optional<BridgeCommand::Kind> kind;
    std::string idOrError;  // the player's id, or a part of the error
  };
  // Ids are decoded before they are judged: %6Dpv%2Einstance%5F7 becomes mpv.instance_7, while
  // a%2Fb is refused for the slash it hides. An id one character over kMaxPlayerIdLength is the
  // shortest that is too long.
  const Case cases[] = {
      {"vesk://choosePlayer?id=mpv", BridgeCommand::Kind::ChoosePlayer, "mpv"},
      {"vesk://choosePlayer?id=vlc.instance42", BridgeCommand::Kind::ChoosePlayer,
       "vlc.instance42"},
      {"VESK://choosePlayer?id=%6Dpv%2Einstance%5F7", BridgeCommand::Kind::ChoosePlayer,
       "mpv.instance_7"},
      {"vesk://raise", BridgeCommand::Kind::Raise, ""},
      {"vesk://togglePlay", BridgeCommand::Kind::Player, ""},
      {"vesk://seek?0.5", BridgeCommand::Kind::Player, ""},
      // Bad commands.
      {"vesk://choosePlayer?id=", std::nullopt, "needs a player's id"},
      {"vesk://choosePlayer", std::nullopt, "needs a player's id"},
      {"vesk://choosePlayer?mpv", std::nullopt, "needs a player's id"},
      {"vesk://choosePlayer?player=mpv", std::nullopt, "needs a player's id"},
      {"vesk://choosePlayer?id=mpv&id=vlc", std::nullopt, "is no player's id"},
      {"vesk://choosePlayer?id=..", std::nullopt, "is no player's id"},
      {"vesk://choosePlayer?id=a%2Fb", std::nullopt, "is no player's id"},
      {"vesk://choosePlayer?id=a%00b", std::nullopt, "is no player's id"},
      {"vesk://choosePlayer?id=%zz", std::nullopt, "is no player's id"},
      {"vesk://choosePlayer?id=mpv%", std::nullopt, "is no player's id"},
      {"vesk://choosePlayer?id=%E2%80%AEvlc", std::nullopt, "is no player's id"},
      {"vesk://choosePlayer?id=" + std::string(kMaxPlayerIdLength + 1, 'a'), std::nullopt,
       "is no player's id"},
      {"vesk://choosePlayer?id=" + std::string(1 << 20, 'a'), std::nullopt, "too long"},
      {"vesk://chooseplayer?id=mpv", std::nullopt, "unknown command"},
      {"vesk://raise?now", std::nullopt, "takes no argument"},
      {"vesk://raise/", std::nullopt, "unknown command"},
      {"vesk://rewind", std::nullopt, "unknown command"},
  };
  for (const Case& c : cases) {
    const ParsedBridgeCommand parsed = parseBridgeCommandURL(c.url);
    // Keeps failure messages readable, as one case is over a million characters long.
    const std::string url = c.url.substr(0, 60);
    if (!c.kind) {
      EXPECT_FALSE(parsed.command) << url;
      EXPECT_NE(parsed.error.find(c.idOrError), std::string::npos) << url << ": " << parsed.error;
      // An error has to stay short even for the URL of 1 << 20 letters, so it cannot repeat its
      // input whole.
      EXPECT_LT(parsed.error.size(), 400U) << url;
      continue;
    }
    ASSERT_TRUE(parsed.command) << url << ": " << parsed.error;
    EXPECT_EQ(parsed.command->kind, *c.kind) << url;
    EXPECT_EQ(parsed.command->playerId, c.idOrError) << url;
  }
  // The table compares only kind and id. Here the widget's own command is checked as well, with
  // its argument; 0.25 is exact in binary, so comparing with == is sound.
  const auto seek = parseBridgeCommandURL("vesk://seek?0.25");
  ASSERT_TRUE(seek.command);
  EXPECT_EQ(seek.command->command, (protocol::Command{protocol::CommandKind::Seek, 0.25}));
}

}  // namespace
