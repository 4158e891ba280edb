#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/CommandURL.h"

namespace bridge {

// What a vesk:// URL asks of the bridge: one of the widget's commands for
// the followed player, or one of the bridge's own.
struct BridgeCommand {
  enum class Kind {
    Player,        // `command`, carried to the followed player
    ChoosePlayer,  // follow org.mpris.MediaPlayer2.`playerId`
    Raise,         // bring the followed player's window to the front
  };
  Kind kind = Kind::Player;
  protocol::Command command{protocol::CommandKind::TogglePlay};
  std::string playerId;
};

struct ParsedBridgeCommand {
  std::optional<BridgeCommand> command;
  std::string error;  // set exactly when there is no command
};

// A player's id is at most this long: a bus name's 255 bytes less
// "org.mpris.MediaPlayer2.".
inline constexpr std::size_t kMaxPlayerIdLength = 255 - 23;
// Long enough for any id spelt out in percent escapes.
inline constexpr std::size_t kMaxBridgeCommandURLLength = 1024;

// Whether `id` can follow "org.mpris.MediaPlayer2." in a bus name: elements
// of [A-Za-z0-9_-] joined by single dots.
bool isPlayerId(std::string_view id);

// Reads "vesk://choosePlayer?id=ID" (ID percent-encoded, and a player's id
// once decoded) and "vesk://raise", and every URL parseCommandURL reads.
ParsedBridgeCommand parseBridgeCommandURL(std::string_view url);

}  // namespace bridge
