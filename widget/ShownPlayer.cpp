// Which player the widget shows, choosing another, and bringing it forward.
#include <algorithm>

#include "platform/appkit/drawing/DisplayText.h"
#include "widget/CommandText.h"
#include "widget/TodayViewController.h"

namespace {
// A menu taller than this many players would not fit a small screen.
constexpr std::size_t kMostPlayersListed = 12;
}  // namespace

void TodayViewController::describeShownPlayer() {
  // The controller outlives its views (its timers hold it).
  albumArt->setToolTipProvider([this] { return widgetAccessibilityDescription(); });
  albumArt->setDoubleClickAction([this] { commandApp(std::string(kCommandRaise)); });
}

std::string TodayViewController::widgetAccessibilityDescription() {
  return playerStatusText(playerList.followedName, _playing);
}

std::vector<appkit::MenuItem> TodayViewController::widgetMenuItems() {
  const std::vector<ListedPlayer>& players = playerList.players;
  if (players.size() < 2) return {};
  const std::weak_ptr<TodayViewController> weak = self();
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
    const bool followed = !shared && playerList.followedName == player.name;
    items.push_back(appkit::MenuItem::check(std::move(title), followed, [weak, id = player.id] {
      if (const auto controller = weak.lock()) controller->choosePlayer(id);
    }));
  }
  return items;
}

void TodayViewController::choosePlayer(const std::string& id) {
  commandApp(choosePlayerCommandText(id));
}
