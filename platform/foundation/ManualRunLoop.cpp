#include "platform/foundation/ManualRunLoop.h"

#include <algorithm>
#include <chrono>

namespace foundation {

ManualRunLoop::ManualRunLoop(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}

ManualRunLoop::~ManualRunLoop() {
  queue_->close();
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

std::size_t ManualRunLoop::runPerformedBlocks() {
  // Like any delivery, what the blocks change is laid out and displayed after.
  if (!queue_->waitForBlock(std::chrono::seconds(0))) return 0;
  std::size_t ran = 0;
  deliver([&] { ran = queue_->runPending(); });
  return ran;
}

void ManualRunLoop::runUntil(double monotonicTime) {
  // Tolerate the rounding of repeated additions (0.1 + 0.2 ...).
  constexpr double kEpsilon = 1e-9;
  for (;;) {
    // Handed in before the next timer falls due, as a real loop would run them.
    runPerformedBlocks();
    auto due = std::min_element(timers_.begin(), timers_.end(), [](const Entry& a, const Entry& b) {
      if (a.timer->fireTime() != b.timer->fireTime())
        return a.timer->fireTime() < b.timer->fireTime();
      return a.order < b.order;
    });
    if (due == timers_.end() || due->timer->fireTime() > monotonicTime + kEpsilon) break;
    const std::shared_ptr<Timer> timer = due->timer;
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
  if (monotonicTime > now()) clock_->setMonotonicNow(monotonicTime);
}

}  // namespace foundation
