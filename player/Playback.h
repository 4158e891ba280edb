#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "player/Track.h"
#include "protocol/StateRecord.h"

namespace player {

// Silent playback of a playlist in real time: where in which track the player
// stands, and what the four commands do to it. The playlist repeats; an empty
// one is a player with nothing to play.
class Playback {
 public:
  // Seconds on a clock that never goes back.
  using Clock = std::function<double()>;

  Playback(std::vector<Track> tracks, Clock clock, bool playing);

  // The track before, or the last one from the first; playing goes on.
  void previous();
  // The track after, or the first one from the last.
  void next();
  void togglePlay();
  // To a fraction of the track (0 its start, 1 its end).
  void seek(double fraction);
  // Moves on to the next track when the current one has played to its end.
  void advance();

  bool hasTrack() const { return !tracks_.empty(); }
  const std::vector<Track>& tracks() const { return tracks_; }
  const Track& track() const { return tracks_[index_]; }
  std::size_t trackIndex() const { return index_; }
  // Counts every change of track, a repeat of the same one too.
  std::uint64_t trackChanges() const { return trackChanges_; }
  bool playing() const { return playing_; }
  // Seconds into the track.
  double position() const;

  // What the widget is to show: the track's lines, the times, the ratio.
  protocol::PlaybackState state() const;

 private:
  void moveTo(std::size_t index, double position);

  std::vector<Track> tracks_;
  Clock clock_;
  std::size_t index_ = 0;
  std::uint64_t trackChanges_ = 0;
  bool playing_;
  // The position at `anchorTime_`; it moves with the clock while playing.
  double anchorPosition_ = 0.0;
  double anchorTime_;
};

}  // namespace player
