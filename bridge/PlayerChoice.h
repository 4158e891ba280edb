#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Every MPRIS player's bus name starts with this.
inline constexpr char kMprisNamePrefix[] = "org.mpris.MediaPlayer2.";

// What the choice of the player to follow looks at.
struct PlayerCandidate {
  QString busName;
  bool playing = false;
  // When it last started or stopped playing, on a counter that only goes up;
  // 0 when it never played.
  std::uint64_t playChange = 0;
  // When its name appeared, on the same counter.
  std::uint64_t appeared = 0;
};

// Whether `busName` is the player that `--player NAME` names: the name itself
// or one of its instances ("org.mpris.MediaPlayer2.NAME.instance42").
bool matchesPlayerName(const QString& busName, const QString& name);

// The player to follow: among those `pinned` names (all when it is empty),
// the one that started playing last; when none plays, the one that played
// last; when none ever played, the one that appeared last.
std::optional<QString> choosePlayer(const std::vector<PlayerCandidate>& candidates,
                                    const QString& pinned);
