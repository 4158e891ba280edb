/*
 * Holds the process-wide main loop and observer list, and the timer arithmetic that concrete loops
 * share. Adding a timer stamps it with its loop and fire time, then passes it to the loop's own
 * scheduleTimer. A delivery runs its work first and the observers after it, once no delivery is
 * left open around it.
 */
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/foundation/EventLoopRunLoop.h"

namespace foundation {

namespace {
std::shared_ptr<RunLoop>& installedMain() {
  static std::shared_ptr<RunLoop> loop;
  return loop;
}

struct Observers {
  std::vector<std::pair<std::uint64_t, RunLoop::Observer>> list;
  // Only ever grows, so the token of a removed observer does not match a later one.
  std::uint64_t nextToken = 1;
  int depth = 0;
};

Observers& observers() {
  static Observers all;
  return all;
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
  if (timer) addTimer(timer, timer->interval_);
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, double delay) {
  if (!timer || !timer->isValid()) return;
  timer->runLoop_ = this;
  timer->fireTime_ = now() + std::max(0.0, delay);
  scheduleTimer(timer);
}

void RunLoop::advanceFireTime(Timer& timer, double now) {
  // A repeating timer keeps its rhythm; fire times that were missed while the
  // loop was busy are skipped, not made up for in a burst.
  timer.fireTime_ += timer.interval_;
  if (timer.fireTime_ <= now) {
    // Lands strictly after `now`: with an interval of 2, a fire time of 10 and now 15, the first
    // step gives 12, missed is 2 and the timer next fires at 16.
    const double missed = std::floor((now - timer.fireTime_) / timer.interval_) + 1.0;
    timer.fireTime_ += missed * timer.interval_;
  }
}

}  // namespace foundation

namespace foundation {

std::uint64_t RunLoop::addObserver(Observer observer) {
  auto& all = observers();
  const std::uint64_t token = all.nextToken++;
  all.list.emplace_back(token, std::move(observer));
  return token;
}

void RunLoop::removeObserver(std::uint64_t token) {
  std::erase_if(observers().list, [token](const auto& entry) { return entry.first == token; });
}

void RunLoop::deliver(const std::function<void()>& work) {
  auto& all = observers();
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  };
  {
    // The inner block ends before the depth is tested, so the outermost delivery sees zero; the
    // destructor restores the count even if `work` throws.
    Depth nested(all.depth);
    work();
  }
  if (all.depth > 0) return;
  // A copy: an observer may add or remove observers.
  const auto current = all.list;
  for (const auto& [token, observer] : current) {
    if (observer) observer();
  }
}

}  // namespace foundation
