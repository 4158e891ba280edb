/*
 * Maps a widget command to the MPRIS method that carries it out, with arguments only for a seek.
 */
#include "bridge/CommandMapping.h"

#include <QDBusObjectPath>
#include <algorithm>
#include <cmath>

namespace bridge {

std::optional<MprisCall> mprisCallFor(const protocol::Command& command,
                                      const TrackMetadata& track) {
  switch (command.kind) {
    case protocol::CommandKind::Previous:
      return MprisCall{QStringLiteral("Previous"), {}};
    case protocol::CommandKind::Next:
      return MprisCall{QStringLiteral("Next"), {}};
    case protocol::CommandKind::TogglePlay:
      return MprisCall{QStringLiteral("PlayPause"), {}};
    case protocol::CommandKind::Seek: {
      if (!track.trackId || !track.lengthMicroseconds) return std::nullopt;
      // std::clamp lets NaN through and llround has no answer for it, so anything not finite seeks
      // to the start.
      const double fraction = std::isfinite(command.fraction) ? command.fraction : 0.0;
      const auto length = *track.lengthMicroseconds;
      // 0.25 of 200000000 gives 50000000. Past 2^53 a double can round the length up, hence the
      // second clamp.
      const auto position = std::clamp<std::int64_t>(
          std::llround(std::clamp(fraction, 0.0, 1.0) * double(length)), 0, length);
      return MprisCall{QStringLiteral("SetPosition"),
                       {QVariant::fromValue(QDBusObjectPath(*track.trackId)),
                        QVariant::fromValue(qlonglong(position))}};
    }
  }
  return std::nullopt;
}

}  // namespace bridge
