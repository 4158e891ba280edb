/*
 * Turns a playback state into the JSON record a widget reads, rewrites such a record as paused,
 * and formats times for display. Optional members that are unset leave no key behind, while the
 * playing flag is written in both cases. The time texts are made separately: encoding copies the
 * strings it finds in the state and does not compute them.
 */
#include "protocol/StateRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cmath>
#include <cstdio>

#include "protocol/Contract.h"

namespace protocol {

std::string encodeStateRecord(const PlaybackState& state) {
  QJsonObject object;  // keeps its keys sorted: the same state, the same bytes
  const auto text = [&](const char* key, const std::optional<std::string>& value) {
    if (value) object.insert(key, QString::fromStdString(*value));
  };
  text(kTitleKey, state.title);
  text(kArtistKey, state.artist);
  text(kAlbumKey, state.album);
  text(kElapsedKey, state.elapsed);
  text(kRemainingKey, state.remaining);
  // Scaled, rounded and scaled back: 0.12345678 becomes 123457 millionths, so 0.123457.
  if (state.ratio) object.insert(kRatioKey, std::round(*state.ratio * 1e6) / 1e6);
  object.insert(kPlayingKey, state.playing);
  text(kPlayerKey, state.player);
  if (!state.players.empty()) {
    QJsonArray players;
    for (const auto& player : state.players) {
      players.append(QJsonObject{{kPlayerIdKey, QString::fromStdString(player.id)},
                                 {kPlayerNameKey, QString::fromStdString(player.name)},
                                 {kPlayerPlayingKey, player.playing}});
    }
    object.insert(kPlayersKey, players);
  }
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<std::string> pausedStateRecord(std::string_view record) {
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(record.data(), qsizetype(record.size())));
  QJsonObject object = document.object();
  // Only the JSON boolean true passes; a missing key, the number 1 or the string "true" gives
  // none. For a document that is no object, object() above is merely empty.
  if (!document.isObject() || object.value(kPlayingKey) != QJsonValue(true)) return std::nullopt;
  object.insert(kPlayingKey, false);
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Negative input counts as zero. Hours appear from 3600 on: 3599 gives "59:59", 3723 gives
// "1:02:03".
std::string elapsedText(long long seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}

// The sign is added even at zero, so 0 and negative input both give "-0:00".
std::string remainingText(long long seconds) {
  // Prefixed in place: GCC 12 at -O3 misreads "-" + a temporary as an
  // overlapping copy (-Wrestrict), and warnings fail the build.
  std::string text = elapsedText(seconds);
  text.insert(text.begin(), '-');
  return text;
}

}  // namespace protocol
