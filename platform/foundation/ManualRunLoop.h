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

  std::shared_ptr<PerformQueue> performQueue() const override { return queue_; }
  // Runs the blocks other threads have handed in so far, as advancing time
  // does before each timer; answers how many ran.
  std::size_t runPerformedBlocks();
  // Waits, in real time, until another thread hands in a block; true when one
  // is waiting.
  bool waitForPerformedBlock(double seconds) {
    return queue_->waitForBlock(std::chrono::duration<double>(seconds));
  }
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
  std::shared_ptr<PerformQueue> queue_ = std::make_shared<PerformQueue>();
};

}  // namespace foundation
