#pragma once

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

// A manual clock and run loop installed as the process's for a test's
// lifetime: media time, timers and the display cycle all follow it.
struct ManualTime {
  ManualTime() {
    foundation::Clock::setCurrent(clock);
    foundation::RunLoop::setMain(loop);
  }
  ~ManualTime() {
    foundation::RunLoop::setMain(nullptr);
    foundation::Clock::setCurrent(nullptr);
  }
  double now() const { return clock->monotonicNow(); }
  std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
  std::shared_ptr<foundation::ManualRunLoop> loop =
      std::make_shared<foundation::ManualRunLoop>(clock);
};

}  // namespace appkit
