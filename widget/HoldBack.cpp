/*
 * Keeps one timed window of held-back fields, whose expiry is worked out at each query, with no
 * timer.
 */
#include "widget/HoldBack.h"

#include "platform/foundation/Clock.h"

namespace widget {

void HoldBack::holdBack(std::vector<std::string> fields) {
  ignoredFields_ = std::move(fields);
  ignoreUpdatesUntil_ = foundation::Clock::current().monotonicNow() + kSeconds;
}

std::optional<std::vector<std::string>> HoldBack::fieldsHeldNow() const {
  if (!ignoreUpdatesUntil_) return std::nullopt;
  // Opened at 10.0, the window still holds at 11.9 and is over at 12.0.
  if (*ignoreUpdatesUntil_ - foundation::Clock::current().monotonicNow() <= 0.0) {
    return std::nullopt;
  }
  return ignoredFields_;
}

}  // namespace widget
