/*
 * Turns the player's written times into seconds and back, and works out from them the two texts
 * for a knob position. trackTimesAt reads both texts with readClockText, adds them up to the
 * track's length, splits that at the fraction and has writeClockText write the two parts. Nothing
 * is kept between calls, and text that cannot be read gives nullopt.
 */
#include "widget/TrackTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// Digits only, at least one; none past what a time could need.
std::optional<long long> number(std::string_view digits, bool twoDigits) {
  // Nine digits leave long long ample room, even after readClockText has multiplied by 60 twice.
  if (digits.empty() || digits.size() > 9 || (twoDigits && digits.size() != 2)) {
    return std::nullopt;
  }
  long long value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}
}  // namespace

std::optional<ClockText> readClockText(std::string_view text, bool signAllowed) {
  ClockText read;
  if (signAllowed && !text.empty() && text.front() == '-') {
    read.negative = true;
    text.remove_prefix(1);
  }
  std::vector<std::string_view> parts;
  // Text without a colon gives one part and is refused below; a trailing colon gives an empty last
  // part, which number() refuses.
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
  read.withHours = parts.size() == 3;
  long long total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto value = number(parts[i], i > 0);
    if (!value || (i > 0 && *value > 59)) return std::nullopt;
    // "1:02:03" runs through 1, 62 and 3723.
    total = total * 60 + *value;
  }
  read.seconds = total;
  return read;
}

std::string writeClockText(long long seconds, bool withHours, bool negative) {
  seconds = std::max(0LL, seconds);
  char text[48];
  if (withHours || seconds >= 3600) {
    std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", negative ? "-" : "", seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%s%lld:%02lld", negative ? "-" : "", seconds / 60,
                  seconds % 60);
  }
  return text;
}

std::optional<TrackTimes> trackTimesAt(double fraction, const std::string& writtenElapsed,
                                       const std::string& writtenRemaining) {
  const auto elapsed = readClockText(writtenElapsed, false);
  const auto remaining = readClockText(writtenRemaining, true);
  // clamp would let a NaN through, and llround has no defined result for one.
  if (!elapsed || !remaining || !std::isfinite(fraction)) return std::nullopt;
  const long long length = elapsed->seconds + remaining->seconds;
  // "1:00" and "-3:00" at 0.5 give a length of 240 and 120 here, so "2:00" and "-2:00". Only this
  // part is rounded; the other is the difference, so both still add up to the length.
  const long long atKnob = std::llround(std::clamp(fraction, 0.0, 1.0) * double(length));
  return TrackTimes{writeClockText(atKnob, elapsed->withHours, false),
                    writeClockText(length - atKnob, remaining->withHours, remaining->negative)};
}
