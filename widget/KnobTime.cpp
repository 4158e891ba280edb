#include "widget/KnobTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/appkit/drawing/DisplayText.h"

namespace widget {

namespace {
// The player's time texts: "m:ss" or "h:mm:ss", the remaining time with a
// leading "-".
struct ClockText {
  long long seconds = 0;
  bool withHours = false;
};

// Digits only, at least one; none past what a time could need.
std::optional<long long> number(std::string_view digits, bool twoDigits) {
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

// None for anything not in one of the two forms (a sign only where allowed).
std::optional<ClockText> readClockText(std::string_view text, bool signAllowed) {
  if (signAllowed && !text.empty() && text.front() == '-') text.remove_prefix(1);
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
  long long total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto value = number(parts[i], i > 0);
    if (!value || (i > 0 && *value > 59)) return std::nullopt;
    total = total * 60 + *value;
  }
  return ClockText{total, parts.size() == 3};
}

// Hours when asked for or when there is an hour to show.
std::string writeClockText(long long seconds, bool withHours) {
  seconds = std::max(0LL, seconds);
  char text[48];
  if (withHours || seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
  }
  return text;
}
}  // namespace

KnobTime knobTimeAt(double fraction, const std::optional<std::string>& elapsedText,
                    const std::optional<std::string>& remainingText) {
  if (!elapsedText) return {};
  const auto elapsed = readClockText(*elapsedText, false);
  const auto remaining =
      remainingText ? readClockText(*remainingText, true) : std::optional<ClockText>();
  if (!elapsed || !remaining || !std::isfinite(fraction)) {
    // A stream, or times of a form of the player's own: what it wrote.
    return {appkit::readableText(*elapsedText), std::nullopt};
  }
  const long long length = elapsed->seconds + remaining->seconds;
  const long long atKnob = std::llround(std::clamp(fraction, 0.0, 1.0) * double(length));
  return {writeClockText(atKnob, elapsed->withHours) + " of " +
              writeClockText(length, elapsed->withHours || remaining->withHours),
          length};
}

}  // namespace widget
