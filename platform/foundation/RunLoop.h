#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/PerformQueue.h"
#include "platform/foundation/Timer.h"

namespace foundation {

// Where timers fire. The programs use an EventLoopRunLoop over Qt's event
// loop; tests use a ManualRunLoop whose time they advance.
class RunLoop {
 public:
  virtual ~RunLoop() = default;

  // The main run loop; an EventLoopRunLoop unless one was installed.
  static RunLoop& main();
  // Installs the main run loop (null restores the default).
  static void setMain(std::shared_ptr<RunLoop> runLoop);

  // Schedules a timer to fire one interval from now.
  void addTimer(const std::shared_ptr<Timer>& timer);
  // The same, first firing `delay` from now (a repeating timer then keeps
  // its interval from there).
  void addTimer(const std::shared_ptr<Timer>& timer, double delay);

  // Where other threads hand this loop work to be done on its own thread. A
  // worker keeps this queue, never the loop, which may go first.
  virtual std::shared_ptr<PerformQueue> performQueue() const = 0;
  // Observers run after each thing a run loop delivers (a timer, a host
  // call, an event), once, in the order they were added; the display cycle
  // is one. Deliveries nested inside another run them once, at the end of
  // the outermost.
  using Observer = std::function<void()>;
  static std::uint64_t addObserver(Observer observer);
  static void removeObserver(std::uint64_t token);
  // Runs `work` as a delivery: the observers run after it.
  static void deliver(const std::function<void()>& work);

 protected:
  friend class Timer;
  // The loop takes the timer; it fires it at timer.fireTime().
  virtual void scheduleTimer(const std::shared_ptr<Timer>& timer) = 0;
  virtual void timerInvalidated(Timer& timer) = 0;
  virtual double now() const = 0;
  // After a timer fired: moves a repeating timer on to its next fire time.
  static void advanceFireTime(Timer& timer, double now);
  static void setFireTime(Timer& timer, double when) { timer.fireTime_ = when; }
  // A loop that goes away first lets go of its timers, so that invalidating
  // one later does not reach back into the loop.
  static void detach(Timer& timer) { timer.runLoop_ = nullptr; }
};

}  // namespace foundation
