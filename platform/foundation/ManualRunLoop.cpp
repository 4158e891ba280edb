/*
 * Keeps timers in an unsorted list; each pass of runUntil searches it afresh for the earliest,
 * moves the clock there and fires it, so a callback may add or invalidate timers in mid-run.
 */
#include "platform/foundation/ManualRunLoop.h"

#include <algorithm>

namespace foundation {

ManualRunLoop::ManualRunLoop(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}

ManualRunLoop::~ManualRunLoop() {
  for (auto& entry : timers_) detach(*entry.timer);
}

void ManualRunLoop::scheduleTimer(const std::shared_ptr<Timer>& timer) {
  timers_.push_back({timer, nextOrder_++});
}

void ManualRunLoop::timerInvalidated(Timer& timer) {
  std::erase_if(timers_, [&](const Entry& e) { return e.timer.get() == &timer; });
}

void ManualRunLoop::advanceBy(double seconds) {
  runUntil(now() + seconds);
}

void ManualRunLoop::runUntil(double monotonicTime) {
  // Tolerate the rounding of repeated additions (0.1 + 0.2 ...).
  constexpr double kEpsilon = 1e-9;
  for (;;) {
    auto due = std::min_element(timers_.begin(), timers_.end(), [](const Entry& a, const Entry& b) {
      if (a.timer->fireTime() != b.timer->fireTime())
        return a.timer->fireTime() < b.timer->fireTime();
      return a.order < b.order;
    });
    if (due == timers_.end() || due->timer->fireTime() > monotonicTime + kEpsilon) break;
    // Shared ownership keeps the timer alive if its callback invalidates it, which erases the
    // entry `due` points to.
    const std::shared_ptr<Timer> timer = due->timer;
    // An overdue timer fires at the present time; the clock never turns back.
    clock_->setMonotonicNow(std::max(now(), timer->fireTime()));
    deliver([&] { timer->fire(); });
    if (timer->isValid()) {
      advanceFireTime(*timer, now());
      // Rescheduled timers go behind others due at the same moment.
      for (auto& entry : timers_) {
        if (entry.timer == timer) entry.order = nextOrder_++;
      }
    }
  }
  // Covers the stretch after the last timer, or all of it when none was due.
  if (monotonicTime > now()) clock_->setMonotonicNow(monotonicTime);
}

}  // namespace foundation
