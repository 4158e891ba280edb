/*
 * Holds the process-wide clock in a function-local static, built as a SystemClock on first use,
 * which current() reads and setCurrent() replaces.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace foundation {

namespace {
std::shared_ptr<Clock>& installedClock() {
  static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
  return clock;
}
}  // namespace

// The reference does not own the clock: setCurrent() may destroy what it refers to, so fetch it
// anew rather than keep it.
Clock& Clock::current() {
  return *installedClock();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
  installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

Date SystemClock::now() const {
  const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
  return Date::fromNanosecondsSince1970(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since1970).count());
}

double SystemClock::monotonicNow() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace foundation
