#pragma once

#include <memory>

#include "platform/foundation/Clock.h"

namespace quartz {

// Installs a clock that a test moves by hand, as media time, for the test's
// lifetime.
struct ManualMediaTime {
  ManualMediaTime() { foundation::Clock::setCurrent(clock); }
  ~ManualMediaTime() { foundation::Clock::setCurrent(nullptr); }
  void advance(double seconds) { clock->advance(seconds); }
  std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
};

}  // namespace quartz
