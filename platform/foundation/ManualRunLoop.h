#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace foundation {

// A run loop for tests: time stands still until the test advances it, and
// then every timer that falls due fires, in order of its fire time (timers due
// at the same moment in the order they were scheduled), with the clock set to
// that moment.
class ManualRunLoop final : public RunLoop {
 public:
  explicit ManualRunLoop(std::shared_ptr<ManualClock> clock);
  ~ManualRunLoop() override;

  void advanceBy(double seconds);
  void runUntil(double monotonicTime);
  std::size_t scheduledTimerCount() const { return timers_.size(); }
  ManualClock& clock() { return *clock_; }

 protected:
  void scheduleTimer(const std::shared_ptr<Timer>& timer) override;
  void timerInvalidated(Timer& timer) override;
  double now() const override { return clock_->monotonicNow(); }

 private:
  struct Entry {
    std::shared_ptr<Timer> timer;
    std::uint64_t order;
  };
  std::shared_ptr<ManualClock> clock_;
  std::vector<Entry> timers_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace foundation
