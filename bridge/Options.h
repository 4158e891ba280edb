#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bridge {

// What vesk-mpris was asked to do by its command line.
struct BridgeOptions {
  enum class Action { Follow, Deliver, Help, Version };
  Action action = Action::Follow;
  std::string player;              // --player NAME: follow only that player
  std::optional<std::string> url;  // Deliver: the command URL to hand on
};

// The options, or one line saying what is wrong with them.
struct ParsedBridgeOptions {
  std::optional<BridgeOptions> options;
  std::string error;
};

ParsedBridgeOptions parseBridgeOptions(const std::vector<std::string>& arguments);

// The usage text, ending in a newline.
std::string bridgeUsageText();

}  // namespace bridge
