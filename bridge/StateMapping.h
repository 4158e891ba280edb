#pragma once

#include <cstdint>
#include <optional>

#include "bridge/TrackMetadata.h"
#include "protocol/StateRecord.h"

// What the widget is to show of a player: its track's lines, the times from
// the position (microseconds) and the track's length, and whether it plays.
// No track is the idle state.
protocol::PlaybackState playbackStateFor(const TrackMetadata& track, bool playing,
                                         std::int64_t positionMicroseconds);

// The idle state: no player, or nothing to show of it.
protocol::PlaybackState idleState();
