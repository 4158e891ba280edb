#pragma once

#include <functional>
#include <memory>

namespace foundation {

class RunLoop;

// A timer on the main run loop. It calls its action with itself as argument
// when its interval has passed, and again every interval if it repeats. It
// holds its target strongly until it is invalidated; a one-shot timer
// invalidates itself after firing.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Action = std::function<void(Timer&)>;

  template <class Target>
  static std::shared_ptr<Timer> scheduledTimerWithTimeInterval(double interval,
                                                               std::shared_ptr<Target> target,
                                                               void (Target::*action)(Timer*),
                                                               bool repeats) {
    Target* raw = target.get();
    return schedule(
        interval, std::move(target), [raw, action](Timer& timer) { (raw->*action)(&timer); },
        repeats);
  }

  // The same with the target kept as an opaque owner and the call as a function.
  static std::shared_ptr<Timer> schedule(double interval, std::shared_ptr<void> target,
                                         Action action, bool repeats);
  // A repeating timer whose first firing is `delay` from now, and every
  // interval after it: a rhythm that need not start a whole interval away.
  static std::shared_ptr<Timer> scheduleRepeating(double delay, double interval,
                                                  std::shared_ptr<void> target, Action action);

  double timeInterval() const { return interval_; }
  bool repeats() const { return repeats_; }
  bool isValid() const { return valid_; }
  // Monotonic seconds at which the timer fires next.
  double fireTime() const { return fireTime_; }
  // Calls the action now; a one-shot timer is then invalidated.
  void fire();
  // Stops the timer for good and releases its target.
  void invalidate();

  // Made only through schedule(): a timer must be owned by a shared_ptr.
  struct Key {
   private:
    friend class Timer;
    Key() = default;
  };
  Timer(Key, double interval, std::shared_ptr<void> target, Action action, bool repeats);

 private:
  friend class RunLoop;
  double interval_;
  std::shared_ptr<void> target_;
  Action action_;
  bool repeats_;
  bool valid_ = true;
  double fireTime_ = 0.0;
  RunLoop* runLoop_ = nullptr;
};

}  // namespace foundation
