/*
 * Keeps the followed player from one call to the next and changes it by comparing counters.
 * decide() takes the full list of candidates each time, and a takeover needs a start later than
 * followedStart_. choose() sets chosen_, which holds off takeovers until decide() no longer finds
 * that player.
 */
#include "bridge/PlayerChoice.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace bridge {

bool matchesPlayerName(const QString& busName, const QString& name) {
  // The dot keeps "vlc" from matching a player called "vlcx".
  const QString full = QLatin1String(kMprisNamePrefix) + name;
  return busName == full || busName.startsWith(full + '.');
}

PlayerChoice::PlayerChoice(QString pinned) : pinned_(std::move(pinned)) {}

bool PlayerChoice::considers(const QString& busName) const {
  return pinned_.isEmpty() || matchesPlayerName(busName, pinned_);
}

void PlayerChoice::decide(const std::vector<Candidate>& candidates, Clock::time_point now) {
  takeoverDue_.reset();
  const Candidate* followed = nullptr;
  const Candidate* mostActive = nullptr;
  const Candidate* latestStart = nullptr;
  for (const Candidate& candidate : candidates) {
    if (!considers(candidate.busName)) continue;
    if (candidate.busName == followed_) followed = &candidate;
    const auto activity = [](const Candidate& c) { return std::tuple(c.playing, c.lastActive); };
    // Playing compares first, as false < true; on a tie the earlier candidate stays.
    if (!mostActive || activity(*mostActive) < activity(candidate)) mostActive = &candidate;
    if (candidate.playing &&
        (!latestStart || latestStart->startedPlaying < candidate.startedPlaying)) {
      latestStart = &candidate;
    }
  }
  if (!followed) {
    // Gone, or none yet: no waiting for the spacing, and the user's choice
    // went with the player chosen.
    chosen_ = false;
    followed_ = mostActive ? std::optional(mostActive->busName) : std::nullopt;
    followedStart_ = mostActive ? mostActive->startedPlaying : 0;
    return;
  }
  if (chosen_ || !latestStart || latestStart == followed ||
      latestStart->startedPlaying <= followedStart_) {
    // The followed player's own restart raises the bar. Taken up at 5 and restarted at 9, it is
    // not left on pausing for one that started at 7.
    if (followed->startedPlaying > followedStart_ && followed->playing) {
      followedStart_ = followed->startedPlaying;
    }
    return;
  }
  // Nothing is remembered but the time: the caller decides again then, from the players of that
  // moment.
  if (lastTakeover_ && now < *lastTakeover_ + kTakeoverSpacing) {
    takeoverDue_ = *lastTakeover_ + kTakeoverSpacing;
    return;
  }
  followed_ = latestStart->busName;
  followedStart_ = latestStart->startedPlaying;
  lastTakeover_ = now;
}

bool PlayerChoice::choose(const QString& busName, const std::vector<Candidate>& candidates) {
  const auto found = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
    return c.busName == busName && considers(busName);
  });
  if (found == candidates.end()) return false;
  followed_ = busName;
  followedStart_ = found->startedPlaying;
  chosen_ = true;
  takeoverDue_.reset();
  return true;
}

}  // namespace bridge
