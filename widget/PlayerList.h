#pragma once

#include <optional>
#include <string>
#include <vector>

#include "widget/PlaybackValues.h"

namespace widget {

// A player the state lists, its id and name as written.
struct ListedPlayer {
  std::string id;
  std::string name;
  bool playing = false;
  friend bool operator==(const ListedPlayer&, const ListedPlayer&) = default;
};

// Which player the state names and which it lists: the keys "player" and
// "players" that vesk-mpris adds and the rest of the widget ignores. A value
// of another type names or lists nothing; so does a list with any entry
// that is not an object of a string id, a string name and a boolean.
struct PlayerList {
  std::optional<std::string> followedName;
  std::vector<ListedPlayer> players;

  static PlayerList fromValues(const std::optional<PlaybackValues>& values);
  friend bool operator==(const PlayerList&, const PlayerList&) = default;
};

// What the widget says of the player shown: "Playing in mpv", "Paused in
// Alpha"; empty when the state names none. The name is escaped and cut for
// showing. A clause of its own, to be joined after what plays with ", ".
std::string playerStatusText(const std::optional<std::string>& playerName, bool playing);

}  // namespace widget
