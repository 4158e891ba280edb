#pragma once

#include <optional>
#include <string>

namespace widget {

// Where the seek slider's knob stands, as a screen reader says it: reckoned
// for it alone, from the knob's place and the track's length that the
// player's time texts give (elapsed plus the magnitude of remaining, "m:ss"
// or "h:mm:ss", remaining with a "-"); the time labels keep the player's
// own times.
struct KnobTime {
  // "1:23 of 4:00", each time in the form the player writes; the player's
  // elapsed text alone when no length can be read; empty without either.
  std::string words;
  // The track's length in seconds, when it can be read.
  std::optional<long long> lengthSeconds;
};

// `fraction` is the knob's place along the slider, 0 to 1; none is a time
// the player did not write.
KnobTime knobTimeAt(double fraction, const std::optional<std::string>& elapsedText,
                    const std::optional<std::string>& remainingText);

}  // namespace widget
