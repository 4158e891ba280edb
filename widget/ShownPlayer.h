#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/appkit/desktop/MenuItem.h"
#include "widget/PlayerList.h"

namespace widget {

// Which player the widget shows and which others it could: the extra keys
// "player" and "players" of the last state applied. Nothing they hold changes
// what the views show.
class ShownPlayer {
 public:
  // The players of the state just applied.
  void follow(PlayerList players) { players_ = std::move(players); }
  const PlayerList& players() const { return players_; }

  // "Playing in mpv", "Paused in Alpha"; empty when the state names none.
  std::string description(bool playing) const;
  // One item a player, at most twelve, when the state lists more than one;
  // the followed one checked. Choosing one calls `choose` with its id.
  std::vector<appkit::MenuItem> menuItems(
      const std::function<void(const std::string& id)>& choose) const;

 private:
  PlayerList players_;
};

}  // namespace widget
