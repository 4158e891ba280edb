/*
 * Creates timers already handed to the main run loop, then fires and ends them. fire() runs the
 * action and finishes a one-shot through invalidate(), which tells the loop and lets go of the
 * action and target.
 */
#include "platform/foundation/Timer.h"

#include "platform/foundation/RunLoop.h"

namespace foundation {

// A zero, negative or NaN interval fails the comparison and becomes 0.0001, so interval_ is above
// zero.
Timer::Timer(Key, double interval, std::shared_ptr<void> target, Action action, bool repeats)
    : interval_(interval > 0.0 ? interval : 0.0001),
      target_(std::move(target)),
      action_(std::move(action)),
      repeats_(repeats) {}

std::shared_ptr<Timer> Timer::schedule(double interval, std::shared_ptr<void> target, Action action,
                                       bool repeats) {
  auto timer =
      std::make_shared<Timer>(Key(), interval, std::move(target), std::move(action), repeats);
  RunLoop::main().addTimer(timer);
  return timer;
}

std::shared_ptr<Timer> Timer::scheduleRepeating(double delay, double interval,
                                                std::shared_ptr<void> target, Action action) {
  auto timer = std::make_shared<Timer>(Key(), interval, std::move(target), std::move(action), true);
  RunLoop::main().addTimer(timer, delay);
  return timer;
}

void Timer::fire() {
  if (!valid_) return;
  // Keep the timer and its target alive through the call even if the action
  // invalidates the timer, which releases the target.
  const auto self = shared_from_this();
  const auto target = target_;
  // Copied because invalidate() empties action_, which would destroy the function while it runs.
  const Action action = action_;
  action(*this);
  if (!repeats_) invalidate();
}

void Timer::invalidate() {
  if (!valid_) return;
  // Cleared first, so that a nested call returns at once.
  valid_ = false;
  if (runLoop_) runLoop_->timerInvalidated(*this);
  runLoop_ = nullptr;
  action_ = nullptr;
  target_.reset();
}

}  // namespace foundation
