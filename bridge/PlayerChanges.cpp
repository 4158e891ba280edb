#include "bridge/PlayerChanges.h"

#include <utility>

namespace bridge {

void PlayerChanges::merge(PlayerChanges newer) {
  // A new track starts its own position: an older one is the last track's.
  if (newer.player.contains(QStringLiteral("Metadata"))) {
    player.remove(QStringLiteral("Position"));
    seekedTo.reset();
  }
  // A Seeked and a Position property say the same thing: the later one holds.
  if (newer.seekedTo) {
    player.remove(QStringLiteral("Position"));
    seekedTo = newer.seekedTo;
  }
  if (newer.player.contains(QStringLiteral("Position"))) seekedTo.reset();
  player.insert(std::move(newer.player));
  root.insert(std::move(newer.root));
  reloadPlayer = reloadPlayer || newer.reloadPlayer;
  reloadRoot = reloadRoot || newer.reloadRoot;
}

}  // namespace bridge
