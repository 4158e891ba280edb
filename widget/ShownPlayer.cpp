#include "widget/ShownPlayer.h"

#include <algorithm>

#include "platform/appkit/drawing/DisplayText.h"
#include "protocol/Contract.h"
#include "widget/PlayerList.h"

namespace widget {

namespace {
// A menu taller than this many players would not fit a small screen.
constexpr std::size_t kMostPlayersListed = 12;
}  // namespace

std::string ShownPlayer::description(bool playing) const {
  return playerStatusText(values_ ? values_->stringForKey(protocol::kPlayerKey) : std::nullopt,
                          playing);
}

std::vector<appkit::MenuItem> ShownPlayer::menuItems(
    const std::function<void(const std::string& id)>& choose) const {
  const PlayerList list = PlayerList::fromValues(values_);
  const std::vector<ListedPlayer>& players = list.players;
  if (players.size() < 2) return {};
  std::vector<appkit::MenuItem> items;
  for (std::size_t i = 0; i < std::min(players.size(), kMostPlayersListed); ++i) {
    const ListedPlayer& player = players[i];
    // Players of one name are told apart by their ids; which of them is
    // followed the state cannot say, so neither is checked.
    const bool shared =
        std::count_if(players.begin(), players.end(),
                      [&](const ListedPlayer& other) { return other.name == player.name; }) > 1;
    std::string title = appkit::escapedForDisplay(player.name.empty() ? player.id : player.name);
    if (shared) title += " (" + appkit::escapedForDisplay(player.id) + ")";
    const bool followed = !shared && list.followedName == player.name;
    items.push_back(appkit::MenuItem::check(std::move(title), followed,
                                            [choose, id = player.id] { choose(id); }));
  }
  return items;
}

}  // namespace widget
