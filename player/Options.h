#pragma once

#include <optional>
#include <string>
#include <vector>

namespace player {

// What vesk-player was asked to do by its command line.
struct Options {
  enum class Action { Play, Deliver, Help, Version };
  Action action = Action::Play;
  bool idle = false;               // play nothing: a state with no track
  bool paused = false;             // start paused: togglePlay then starts playback
  std::optional<std::string> url;  // Deliver: the command URL to hand on
};

// The options, or one line saying what is wrong with them.
struct ParsedOptions {
  std::optional<Options> options;
  std::string error;
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);

// The usage text, ending in a newline.
std::string usageText();

}  // namespace player
