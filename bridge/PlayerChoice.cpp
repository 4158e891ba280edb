/*
 * Picks the player to follow in one pass over the candidates, skipping those that the pinned name
 * does not match and keeping the highest ranked.
 */
#include "bridge/PlayerChoice.h"

#include <tuple>

bool matchesPlayerName(const QString& busName, const QString& name) {
  const QString full = QLatin1String(kMprisNamePrefix) + name;
  // The added dot keeps "mpv" from matching a player called "mpv2".
  return busName == full || busName.startsWith(full + '.');
}

std::optional<QString> choosePlayer(const std::vector<PlayerCandidate>& candidates,
                                    const QString& pinned) {
  const PlayerCandidate* best = nullptr;
  const auto rank = [](const PlayerCandidate& c) {
    // Compared from left to right: a playing candidate with playChange 3 beats a paused one with
    // 9.
    return std::tuple(c.playing, c.playChange, c.appeared);
  };
  for (const PlayerCandidate& candidate : candidates) {
    if (!pinned.isEmpty() && !matchesPlayerName(candidate.busName, pinned)) continue;
    if (!best || rank(*best) < rank(candidate)) best = &candidate;
  }
  if (!best) return std::nullopt;
  return best->busName;
}
