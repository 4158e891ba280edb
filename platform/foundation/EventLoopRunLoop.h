#pragma once

#include <map>
#include <memory>

#include "platform/foundation/RunLoop.h"

class QTimer;

namespace foundation {

// The programs' run loop: timers fire from Qt's event loop on the thread that
// runs it.
class EventLoopRunLoop final : public RunLoop {
 public:
  EventLoopRunLoop();
  ~EventLoopRunLoop() override;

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
};

}  // namespace foundation
