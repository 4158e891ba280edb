/*
 * Turns the decoded state into the followed player's name and the list of players, and words the
 * status text for a player.
 */
#include "widget/PlayerList.h"

#include <QJsonArray>

#include "platform/appkit/drawing/DisplayText.h"
#include "protocol/Contract.h"

namespace widget {

PlayerList PlayerList::fromValues(const std::optional<PlaybackValues>& values) {
  PlayerList list;
  if (!values) return list;
  list.followedName = values->stringForKey(protocol::kPlayerKey);
  const auto players = values->objectForKey(protocol::kPlayersKey);
  if (!players || !players->isArray()) return list;
  for (const auto& entry : players->toArray()) {
    // For an entry of another type toObject gives an empty object, so the lookups may come before
    // the check.
    const QJsonObject player = entry.toObject();
    const QJsonValue id = player.value(protocol::kPlayerIdKey);
    const QJsonValue name = player.value(protocol::kPlayerNameKey);
    const QJsonValue playing = player.value(protocol::kPlayerPlayingKey);
    if (!entry.isObject() || !id.isString() || !name.isString() || !playing.isBool()) {
      // All or nothing: a good first entry is dropped when the second is bad, while followedName
      // stays.
      list.players.clear();
      return list;
    }
    list.players.push_back(
        {id.toString().toStdString(), name.toString().toStdString(), playing.toBool()});
  }
  return list;
}

std::string playerStatusText(const std::optional<std::string>& playerName, bool playing) {
  if (!playerName || playerName->empty()) return {};
  return (playing ? "Playing in " : "Paused in ") + appkit::escapedForDisplay(*playerName);
}

}  // namespace widget
