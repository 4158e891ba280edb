#include "widget/KnobTime.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/desktop/ReadableText.h"
#include "widget/TrackTime.h"

KnobTime knobTimeAt(double fraction, const std::optional<std::string>& writtenElapsed,
                    const std::optional<std::string>& writtenRemaining) {
  if (!writtenElapsed) return {};
  const auto elapsed = readClockText(*writtenElapsed, false);
  const auto remaining =
      writtenRemaining ? readClockText(*writtenRemaining, true) : std::optional<ClockText>();
  if (!elapsed || !remaining || !std::isfinite(fraction)) {
    // A stream, or times of a form of the player's own: what it wrote.
    return {appkit::readableText(*writtenElapsed), std::nullopt};
  }
  const long long length = elapsed->seconds + remaining->seconds;
  const long long atKnob = std::llround(std::clamp(fraction, 0.0, 1.0) * double(length));
  const bool withHours = elapsed->withHours || remaining->withHours;
  return {writeClockText(atKnob, elapsed->withHours, false) + " of " +
              writeClockText(length, withHours, false),
          length};
}
