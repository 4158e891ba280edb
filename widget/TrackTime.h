#pragma once

#include <optional>
#include <string>
#include <string_view>

// The player's time texts: "m:ss" or "h:mm:ss", the remaining time with a
// leading "-". Read here only to show the time under a dragged knob.
struct ClockText {
  long long seconds = 0;
  bool withHours = false;
  bool negative = false;
};

// None for anything not in one of the two forms (a sign only where allowed).
std::optional<ClockText> readClockText(std::string_view text, bool signAllowed);
// Hours when asked for or when there is an hour to show.
std::string writeClockText(long long seconds, bool withHours, bool negative);

struct TrackTimes {
  std::string elapsed;
  std::string remaining;
};

// The elapsed and remaining texts at `fraction` (0 to 1) of the track whose
// length is the written elapsed time plus the magnitude of the remaining
// one; each in the form the player wrote it. None when either cannot be read.
std::optional<TrackTimes> trackTimesAt(double fraction, const std::string& writtenElapsed,
                                       const std::string& writtenRemaining);
