#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

#include "bridge/TrackMetadata.h"
#include "protocol/CommandURL.h"

namespace bridge {

// One method call on a player's org.mpris.MediaPlayer2.Player interface.
struct MprisCall {
  QString method;
  QVariantList arguments;
};

// The call that carries out a widget command on a player showing `track`, or
// none when there is nothing to do: a seek needs the track's id and length,
// and goes to r × length, clamped to the track.
std::optional<MprisCall> mprisCallFor(const protocol::Command& command, const TrackMetadata& track);

}  // namespace bridge
