/*
 * Runs Timer objects on Qt's event loop, pairing each with a single-shot QTimer in timers_, keyed
 * by the Timer's address. On timeout the Timer fires and, if still valid and scheduled, has its
 * fire time advanced and the same QTimer armed again.
 */
#include "platform/foundation/EventLoopRunLoop.h"

#include <QTimer>
#include <chrono>
#include <cmath>

namespace foundation {

EventLoopRunLoop::EventLoopRunLoop() = default;
EventLoopRunLoop::~EventLoopRunLoop() {
  for (auto& [timer, entry] : timers_) detach(*timer);
}

double EventLoopRunLoop::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void EventLoopRunLoop::scheduleTimer(const std::shared_ptr<Timer>& timer) {
  auto qtTimer = std::make_unique<QTimer>();
  qtTimer->setSingleShot(true);
  qtTimer->setTimerType(Qt::PreciseTimer);
  Timer* key = timer.get();
  QObject::connect(qtTimer.get(), &QTimer::timeout, [this, key] {
    const auto it = timers_.find(key);
    if (it == timers_.end()) return;
    // This copy keeps the Timer alive should its callback invalidate it and so erase the map
    // entry.
    const std::shared_ptr<Timer> fired = it->second.timer;
    deliver([&] { fired->fire(); });
    // The callback may have changed timers_, so the earlier iterator cannot be reused.
    const auto still = timers_.find(key);
    if (!fired->isValid() || still == timers_.end()) return;
    advanceFireTime(*fired, now());
    arm(*fired, *still->second.qtTimer);
  });
  arm(*timer, *qtTimer);
  timers_[key] = Entry{timer, std::move(qtTimer)};
}

void EventLoopRunLoop::arm(Timer& timer, QTimer& qtTimer) {
  // An overdue timer waits zero. Rounding up avoids waking before the fire time: 0.0102 s becomes
  // 11 ms.
  const double wait = std::max(0.0, timer.fireTime() - now());
  qtTimer.start(static_cast<int>(std::ceil(wait * 1000.0)));
}

void EventLoopRunLoop::timerInvalidated(Timer& timer) {
  const auto it = timers_.find(&timer);
  if (it == timers_.end()) return;
  // The QTimer may be the one whose signal is running now: let Qt delete it.
  QTimer* qtTimer = it->second.qtTimer.release();
  qtTimer->stop();
  qtTimer->deleteLater();
  timers_.erase(it);
}

}  // namespace foundation
