#pragma once

#include <map>
#include <memory>

#include "platform/foundation/RunLoop.h"

class QObject;
class QTimer;

namespace foundation {

// The programs' run loop: timers fire from Qt's event loop on the thread that
// runs it.
class EventLoopRunLoop final : public RunLoop {
 public:
  EventLoopRunLoop();
  ~EventLoopRunLoop() override;

  std::shared_ptr<PerformQueue> performQueue() const override { return queue_; }

 protected:
  void scheduleTimer(const std::shared_ptr<Timer>& timer) override;
  void timerInvalidated(Timer& timer) override;
  double now() const override;

 private:
  void arm(Timer& timer, QTimer& qtTimer);
  struct Entry {
    std::shared_ptr<Timer> timer;
    std::unique_ptr<QTimer> qtTimer;
  };
  std::map<Timer*, Entry> timers_;
  // Lives on the loop's thread; Qt runs what is posted to it there.
  std::unique_ptr<QObject> context_;
  std::shared_ptr<PerformQueue> queue_;
};

}  // namespace foundation
