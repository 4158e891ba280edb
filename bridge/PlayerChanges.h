#pragma once

#include <QVariantMap>
#include <cstdint>
#include <optional>

namespace bridge {

// What a player's signals have changed since the bridge last looked: of each
// property, the newest value alone, so that a flood of signals costs no more
// to hold than one.
struct PlayerChanges {
  QVariantMap player;  // of org.mpris.MediaPlayer2.Player
  QVariantMap root;    // of org.mpris.MediaPlayer2 (Identity, CanRaise)
  // Properties the player only said had changed, to be asked for.
  bool reloadPlayer = false;
  bool reloadRoot = false;
  std::optional<std::int64_t> seekedTo;  // microseconds, from Seeked

  // Takes in `newer`, which came after everything already here.
  void merge(PlayerChanges newer);
};

}  // namespace bridge
