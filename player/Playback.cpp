/*
 * Keeps time without ticking: the position is worked out from an anchor, a position paired with
 * the clock reading at which it held, and the commands set a new anchor. position() stops at the
 * track's end and never changes track; advance() has to be called for that, before state() is
 * read.
 */
#include "player/Playback.h"

#include <algorithm>
#include <cmath>

namespace player {

// anchorTime_ reads the member clock_, as the parameter is moved from by then; clock_ must stay
// declared before it.
Playback::Playback(std::vector<Track> tracks, Clock clock, bool playing)
    : tracks_(std::move(tracks)),
      clock_(std::move(clock)),
      playing_(playing && !tracks_.empty()),
      anchorTime_(clock_()) {}

double Playback::position() const {
  if (!hasTrack()) return 0.0;
  const double moved = playing_ ? clock_() - anchorTime_ : 0.0;
  return std::min(anchorPosition_ + moved, double(track().seconds));
}

void Playback::moveTo(std::size_t index, double position) {
  index_ = index;
  ++trackChanges_;
  anchorPosition_ = position;
  anchorTime_ = clock_();
}

void Playback::previous() {
  if (!hasTrack()) return;
  moveTo(index_ == 0 ? tracks_.size() - 1 : index_ - 1, 0.0);
}

void Playback::next() {
  if (!hasTrack()) return;
  moveTo((index_ + 1) % tracks_.size(), 0.0);
}

void Playback::togglePlay() {
  if (!hasTrack()) return;
  // Taken before anchorTime_ moves and playing_ flips, or the time played since the last anchor
  // would be lost.
  anchorPosition_ = position();
  anchorTime_ = clock_();
  playing_ = !playing_;
}

void Playback::seek(double fraction) {
  if (!hasTrack()) return;
  anchorPosition_ = std::clamp(fraction, 0.0, 1.0) * track().seconds;
  anchorTime_ = clock_();
}

void Playback::advance() {
  if (!hasTrack() || !playing_) return;
  // The time past the end carries into the tracks after it, as if the
  // player had moved on at the very moment, however late this is asked.
  double over = anchorPosition_ + (clock_() - anchorTime_) - track().seconds;
  if (over < 0) return;
  std::size_t index = index_;
  // With tracks of 232, 250 and 185 seconds, asked 500 seconds after the first began: over is 268,
  // then 18 past the second, so the third gets an anchor 18 seconds back. Ending relies on lengths
  // above zero.
  for (;;) {
    index = (index + 1) % tracks_.size();
    if (over < tracks_[index].seconds) break;
    over -= tracks_[index].seconds;
  }
  moveTo(index, 0.0);
  anchorTime_ -= over;
}

protocol::PlaybackState Playback::state() const {
  protocol::PlaybackState state;
  state.playing = playing_;
  if (!hasTrack()) return state;
  const Track& current = track();
  const double at = position();
  const auto elapsed = static_cast<long long>(std::floor(at));
  state.title = current.title;
  state.artist = current.artist;
  state.album = current.album;
  state.elapsed = protocol::elapsedText(elapsed);
  // Uses the whole seconds shown, so both times add up to the length: 61.7 of 232 gives 61 and
  // 171.
  state.remaining = protocol::remainingText(current.seconds - elapsed);
  state.ratio = current.seconds > 0 ? at / current.seconds : 0.0;
  return state;
}

}  // namespace player
