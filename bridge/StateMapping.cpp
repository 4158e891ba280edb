#include "bridge/StateMapping.h"

#include <QTextBoundaryFinder>
#include <algorithm>

#include "bridge/PlayerChoice.h"

namespace bridge {

namespace {

std::optional<std::string> line(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text.toStdString();
}

}  // namespace

protocol::PlaybackState idleState() {
  return {};
}

namespace {

// What must not reach a menu raw: controls, and what turns the direction
// of the text around it (a name could make a neighbour's read backwards).
bool isHidden(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
         (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string playerId(const QString& busName) {
  return busName.mid(qsizetype(sizeof kMprisNamePrefix - 1)).toStdString();
}

std::string shownPlayerName(const QString& identity, const QString& busName) {
  QString shown;
  for (const char32_t c : identity.trimmed().toUcs4()) {
    shown += isHidden(c) ? QString(QChar(0xfffd)) : QString::fromUcs4(&c, 1);
    if (shown.size() > kMaxPlayerNameLength + 2) break;
  }
  if (shown.size() > kMaxPlayerNameLength) {
    // Cut where a character (a grapheme cluster) ends, never inside one.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, shown);
    boundaries.setPosition(kMaxPlayerNameLength);
    if (!boundaries.isAtBoundary()) boundaries.toPreviousBoundary();
    qsizetype cut = boundaries.position();
    // One character longer than the whole cut: at least whole code points.
    if (cut <= 0)
      cut = kMaxPlayerNameLength - (shown.at(kMaxPlayerNameLength).isLowSurrogate() ? 1 : 0);
    shown.truncate(cut);
  }
  if (shown.isEmpty()) return playerId(busName);
  return shown.toStdString();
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

}  // namespace bridge
