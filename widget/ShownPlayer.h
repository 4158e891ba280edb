#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/desktop/MenuItem.h"
#include "widget/PlaybackValues.h"

namespace widget {

// Which player the widget shows and which others it could: the extra keys
// "player" and "players" of the last state applied. Nothing they hold changes
// what the views show.
class ShownPlayer {
 public:
  // The values just applied (their extra keys are never held back). They
  // are read only when asked, which the menu and a reader seldom do.
  void follow(std::optional<PlaybackValues> values) { values_ = std::move(values); }

  // "Playing in mpv", "Paused in Alpha"; empty when the state names none.
  std::string description(bool playing) const;
  // One item a player, at most twelve, when the state lists more than one;
  // the followed one checked. Choosing one calls `choose` with its id.
  std::vector<appkit::MenuItem> menuItems(
      const std::function<void(const std::string& id)>& choose) const;

 private:
  std::optional<PlaybackValues> values_;
};

}  // namespace widget
