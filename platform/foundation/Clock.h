#pragma once

#include <memory>

#include "platform/foundation/Date.h"

namespace foundation {

// The source of time for the whole process. Tests install a ManualClock.
class Clock {
 public:
  virtual ~Clock() = default;
  // Wall-clock time.
  virtual Date now() const = 0;
  // Seconds on a clock that never jumps; its zero point is arbitrary.
  virtual double monotonicNow() const = 0;

  static Clock& current();
  // Replaces the process clock; null restores the system clock.
  static void setCurrent(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
 public:
  Date now() const override;
  double monotonicNow() const override;
};

// A clock that moves only when told to: wall-clock and monotonic time advance
// together, unless the wall clock is set apart.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(Date start = Date::fromTimeIntervalSince1970(1'800'000'000.0))
      : wallStart_(start) {}
  Date now() const override { return wallStart_.dateByAddingTimeInterval(elapsed_); }
  double monotonicNow() const override { return elapsed_; }
  void advance(double seconds) { elapsed_ += seconds; }
  void setMonotonicNow(double seconds) { elapsed_ = seconds; }
  // Sets the wall clock forward or back, as a user or time sync does; the
  // monotonic clock does not move.
  void moveWallClock(double seconds) { wallStart_ = wallStart_.dateByAddingTimeInterval(seconds); }

 private:
  Date wallStart_;
  double elapsed_ = 0.0;
};

}  // namespace foundation
