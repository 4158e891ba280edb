#include "platform/foundation/RunLoop.h"

#include <cmath>

#include "platform/foundation/EventLoopRunLoop.h"

namespace foundation {

namespace {
std::shared_ptr<RunLoop>& installedMain() {
  static std::shared_ptr<RunLoop> loop;
  return loop;
}
}  // namespace

RunLoop& RunLoop::main() {
  auto& loop = installedMain();
  if (!loop) loop = std::make_shared<EventLoopRunLoop>();
  return *loop;
}

void RunLoop::setMain(std::shared_ptr<RunLoop> runLoop) {
  installedMain() = std::move(runLoop);
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer) {
  if (!timer || !timer->isValid()) return;
  timer->runLoop_ = this;
  timer->fireTime_ = now() + timer->interval_;
  scheduleTimer(timer);
}

void RunLoop::advanceFireTime(Timer& timer, double now) {
  // A repeating timer keeps its rhythm; fire times that were missed while the
  // loop was busy are skipped, not made up for in a burst.
  timer.fireTime_ += timer.interval_;
  if (timer.fireTime_ <= now) {
    const double missed = std::floor((now - timer.fireTime_) / timer.interval_) + 1.0;
    timer.fireTime_ += missed * timer.interval_;
  }
}

}  // namespace foundation
