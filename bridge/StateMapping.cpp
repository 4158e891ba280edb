#include "bridge/StateMapping.h"

#include <algorithm>

namespace {

std::optional<std::string> line(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text.toStdString();
}

}  // namespace

protocol::PlaybackState idleState() {
  return {};
}

protocol::PlaybackState playbackStateFor(const TrackMetadata& track, bool playing,
                                         std::int64_t positionMicroseconds) {
  if (!track.hasTrack()) return idleState();
  protocol::PlaybackState state;
  state.title = line(track.title);
  state.artist = line(track.artist);
  state.album = line(track.album);
  state.playing = playing;
  std::int64_t position = std::max<std::int64_t>(positionMicroseconds, 0);
  if (track.lengthMicroseconds) position = std::min(position, *track.lengthMicroseconds);
  // Without a length (a stream) there is no time to tell and no place on the
  // slider: empty times and the start, written out, since the widget keeps
  // what it showed for a key that is absent.
  if (!track.lengthMicroseconds) {
    state.elapsed = "";
    state.remaining = "";
    state.ratio = 0.0;
    return state;
  }
  const long long elapsed = position / 1000000;
  state.elapsed = protocol::elapsedText(elapsed);
  state.remaining = protocol::remainingText(*track.lengthMicroseconds / 1000000 - elapsed);
  state.ratio = double(position) / double(*track.lengthMicroseconds);
  return state;
}
