#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "bridge/TrackMetadata.h"
#include "protocol/StateRecord.h"

namespace bridge {

// What the widget is to show of a player: its track's lines, the times from
// the position (microseconds) and the track's length, and whether it plays.
// No track is the idle state.
protocol::PlaybackState playbackStateFor(const TrackMetadata& track, bool playing,
                                         std::int64_t positionMicroseconds);

// The idle state: no player, or nothing to show of it.
protocol::PlaybackState idleState();

// A player's name, as written for the widget: its Identity, every control
// and direction-changing character in it shown as U+FFFD and cut to
// kMaxPlayerNameLength characters at a character's boundary; its id when it
// has no Identity.
inline constexpr qsizetype kMaxPlayerNameLength = 64;
std::string shownPlayerName(const QString& identity, const QString& busName);
// The part of a player's bus name after "org.mpris.MediaPlayer2.".
std::string playerId(const QString& busName);

}  // namespace bridge
