/*
 * Checks timers, dates, handed-in blocks and delivery observers on two run loops, one moved by
 * hand with advanceBy and one driven by Qt's event processing. Many timer actions go through a
 * Recorder, which appends its name and the clock's time to a log that the test then compares
 * whole, so order and timing are checked together. The current clock and main loop are
 * process-wide, so a test that sets them puts null back at the end. Tests on Qt's loop run in real
 * time and bound their waiting with a QElapsedTimer.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/EventLoopRunLoop.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/Timer.h"

using foundation::Clock;
using foundation::ManualClock;
using foundation::ManualRunLoop;
using foundation::RunLoop;
using foundation::Timer;

namespace {

// Records each call with the clock's time at that moment.
struct Recorder {
  // Borrowed, not owned: the log must outlive any call to tick.
  std::vector<std::string>* log;
  std::string name;
  Timer* lastTimer = nullptr;
  void tick(Timer* timer) {
    lastTimer = timer;
    // The text is cut to four characters, so 0.5 becomes "0.500000" and then "0.50". This gives
    // two decimals only while the time is under 10; 12.5 would read "12.5".
    log->push_back(name + "@" + std::to_string(Clock::current().monotonicNow()).substr(0, 4));
  }
};

// Installs a manual clock and a loop built on that same clock before a test, so Timer, Date and
// Recorder read a time that moves under the test's control, and clears both afterwards.
class ManualRunLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<ManualClock>();
    loop = std::make_shared<ManualRunLoop>(clock);
    Clock::setCurrent(clock);
    RunLoop::setMain(loop);
  }
  void TearDown() override {
    RunLoop::setMain(nullptr);
    Clock::setCurrent(nullptr);
  }
  std::shared_ptr<Recorder> recorder(const std::string& name) {
    return std::make_shared<Recorder>(Recorder{&log, name});
  }
  std::shared_ptr<ManualClock> clock;
  std::shared_ptr<ManualRunLoop> loop;
  std::vector<std::string> log;
};

TEST_F(ManualRunLoopTest, FiresEveryDueTimerInOrderOfTime) {
  auto poll = recorder("poll");
  auto scale = recorder("scale");
  auto once = recorder("once");
  Timer::scheduledTimerWithTimeInterval(2.0, scale, &Recorder::tick, true);
  Timer::scheduledTimerWithTimeInterval(0.5, poll, &Recorder::tick, true);
  Timer::scheduledTimerWithTimeInterval(1.0, once, &Recorder::tick, false);

  // Poll fires five times, scale once and the one-shot once. At 2.0 scale comes before poll
  // because its firing was set at the start, while poll's was set at 1.5.
  loop->advanceBy(2.5);
  // At 1.0 the poll (rescheduled from 0.5) and the one-shot are both due; the
  // one-shot was scheduled first of the two for that moment.
  EXPECT_EQ(log, (std::vector<std::string>{"poll@0.50", "once@1.00", "poll@1.00", "poll@1.50",
                                           "scale@2.00", "poll@2.00", "poll@2.50"}));
  EXPECT_EQ(loop->scheduledTimerCount(), 2u);  // the one-shot is spent
}

TEST_F(ManualRunLoopTest, ARepeatingTimerMayFirstFireSoonerThanItsInterval) {
  auto steps = recorder("step");
  // First delay, then interval: 0.3, 1.3 and 2.3 fall within 2.5, and 3.3 does not. The null
  // handed to tick is merely stored.
  Timer::scheduleRepeating(0.3, 1.0, steps, [&](Timer&) { steps->tick(nullptr); });
  loop->advanceBy(2.5);
  EXPECT_EQ(log, (std::vector<std::string>{"step@0.30", "step@1.30", "step@2.30"}));
}

TEST_F(ManualRunLoopTest, ATimerHoldsItsTargetUntilInvalidatedAndPassesItself) {
  auto target = recorder("t");
  std::weak_ptr<Recorder> watch = target;
  auto timer = Timer::scheduledTimerWithTimeInterval(0.5, target, &Recorder::tick, true);
  // Leaves the timer's reference as the last one, so the weak pointer shows when the timer lets
  // go.
  target.reset();
  ASSERT_FALSE(watch.expired());

  loop->advanceBy(0.5);
  EXPECT_EQ(watch.lock()->lastTimer, timer.get());

  // The target must go here even though the test still holds the timer itself; the next 5 seconds
  // would otherwise bring ten more firings.
  timer->invalidate();
  EXPECT_TRUE(watch.expired());
  loop->advanceBy(5.0);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(ManualRunLoopTest, AOneShotTimerReleasesItsTargetAfterFiring) {
  auto target = recorder("t");
  std::weak_ptr<Recorder> watch = target;
  Timer::scheduledTimerWithTimeInterval(1.0, target, &Recorder::tick, false);
  target.reset();
  loop->advanceBy(0.99);
  EXPECT_TRUE(log.empty());
  loop->advanceBy(0.01);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_TRUE(watch.expired());
}

TEST_F(ManualRunLoopTest, DatesFollowTheManualClock) {
  const auto start = foundation::Date::date();
  const auto end = foundation::Date::dateWithTimeIntervalSinceNow(2.0);
  // The end was fixed at 2.0 past the start, so 0.5 remains after 1.5 and exactly zero after the
  // last half second.
  loop->advanceBy(1.5);
  EXPECT_DOUBLE_EQ(end.timeIntervalSinceDate(foundation::Date::date()), 0.5);
  EXPECT_EQ(end.compare(start), foundation::ComparisonResult::Descending);
  EXPECT_EQ(start.compare(end), foundation::ComparisonResult::Ascending);
  EXPECT_EQ(start.compare(start), foundation::ComparisonResult::Same);
  loop->advanceBy(0.5);
  EXPECT_EQ(end.timeIntervalSinceDate(foundation::Date::date()), 0.0);
}

TEST(EventLoopRunLoop, FiresRepeatingAndOneShotTimersFromQtsLoop) {
  RunLoop::setMain(std::make_shared<foundation::EventLoopRunLoop>());
  std::vector<std::string> log;
  auto repeating = std::make_shared<Recorder>(Recorder{&log, "r"});
  auto once = std::make_shared<Recorder>(Recorder{&log, "o"});
  // By the nominal times the log reads r at 10 ms, r at 20, o at 25 and r at 30, so four entries
  // cover the one-shot and show the repeat.
  auto timer = Timer::scheduledTimerWithTimeInterval(0.01, repeating, &Recorder::tick, true);
  Timer::scheduledTimerWithTimeInterval(0.025, once, &Recorder::tick, false);

  QElapsedTimer elapsed;
  elapsed.start();
  // The five-second limit turns a timer that does not fire into a failed check instead of an
  // endless loop.
  while (log.size() < 4 && elapsed.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  timer->invalidate();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& s) { return s[0] == 'o'; }), 1);
  EXPECT_EQ(log[0][0], 'r');
  RunLoop::setMain(nullptr);
}

}  // namespace

namespace {

TEST(RunLoopLifetime, ATimerOutlivingItsLoopCanStillBeInvalidated) {
  auto clock = std::make_shared<ManualClock>();
  auto loop = std::make_shared<ManualRunLoop>(clock);
  RunLoop::setMain(loop);
  std::vector<std::string> log;
  auto target = std::make_shared<Recorder>(Recorder{&log, "t"});
  auto timer = Timer::scheduledTimerWithTimeInterval(0.5, target, &Recorder::tick, true);
  RunLoop::setMain(nullptr);
  loop.reset();  // the loop is gone; the timer is not
  EXPECT_TRUE(timer->isValid());
  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
}

// The target stays alive through its own call even when that call
// invalidates the timer that held the last reference to it.
bool selfStoppingDestroyed = false;
bool selfStoppingAliveAfterInvalidate = false;
// The destructor's flag shows the moment of release: if invalidate destroyed the target at once,
// tick would find the flag already true and record false.
struct SelfStopping {
  ~SelfStopping() { selfStoppingDestroyed = true; }
  void tick(Timer* timer) {
    timer->invalidate();
    selfStoppingAliveAfterInvalidate = !selfStoppingDestroyed;
  }
};

TEST_F(ManualRunLoopTest, AnActionMayInvalidateItsTimerAndReleaseItsOwnTarget) {
  auto target = std::make_shared<SelfStopping>();
  // The move leaves the test without a reference, so the timer's is the last one when tick
  // invalidates it.
  Timer::scheduledTimerWithTimeInterval(0.5, std::move(target), &SelfStopping::tick, true);
  loop->advanceBy(0.5);
  EXPECT_TRUE(selfStoppingAliveAfterInvalidate);
  EXPECT_TRUE(selfStoppingDestroyed);
  EXPECT_EQ(loop->scheduledTimerCount(), 0u);
}

TEST(DateRange, TimesPastTheNanosecondRangeStillCompareAsLater) {
  using foundation::Date;
  const Date now = Date::fromSecondsAndNanoseconds(1'700'000'000, 0);
  // tmpfs accepts times up to the year 2446; 64-bit nanoseconds end in 2262.
  const Date far = Date::fromSecondsAndNanoseconds(15'000'000'000, 999'999'999);
  const Date farther = Date::fromSecondsAndNanoseconds(16'000'000'000, 0);
  EXPECT_EQ(far.compare(now), foundation::ComparisonResult::Descending);
  // Both lie beyond the range and compare equal though about a billion seconds apart, so order
  // holds against dates within the range but is lost among those past its end.
  EXPECT_EQ(farther.compare(far), foundation::ComparisonResult::Same);
  // A plain 64-bit subtraction of the two extremes in nanoseconds would overflow and could come
  // out negative.
  EXPECT_GT(far.timeIntervalSinceDate(Date::fromSecondsAndNanoseconds(-15'000'000'000, 0)), 0.0);
  EXPECT_EQ(Date::fromSecondsAndNanoseconds(-15'000'000'000, 0).compare(now),
            foundation::ComparisonResult::Ascending);
  EXPECT_EQ(far.dateByAddingTimeInterval(1e12).compare(now),
            foundation::ComparisonResult::Descending);
  // 1e30 seconds fits no 64-bit integer, and converting such a double directly is undefined in
  // C++.
  EXPECT_EQ(Date::fromTimeIntervalSince1970(1e30).compare(now),
            foundation::ComparisonResult::Descending);
}

}  // namespace

namespace {

// Work handed in from other threads runs on the loop's own thread, in order.
TEST(PerformQueue, EventLoopRunsBlocksFromOtherThreadsOnItsOwn) {
  auto loop = std::make_shared<foundation::EventLoopRunLoop>();
  const auto queue = loop->performQueue();
  const auto mainThread = std::this_thread::get_id();
  std::vector<int> ran;
  bool onMain = true;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      queue->perform([&, i] {
        ran.push_back(i);
        onMain = onMain && std::this_thread::get_id() == mainThread;
      });
    }
  });
  // Joining first means the three blocks are queued before the loop runs, and ran and onMain are
  // then touched by this thread alone.
  worker.join();
  QElapsedTimer elapsed;
  elapsed.start();
  while (ran.size() < 3 && elapsed.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(onMain);

  // Once the loop has gone, what is handed in is dropped, not run.
  loop.reset();
  EXPECT_FALSE(queue->perform([&] { ran.push_back(9); }));
  // Gives a block that was wrongly kept the chance to run, so the size check would catch it.
  QCoreApplication::processEvents();
  EXPECT_EQ(ran.size(), 3u);
}

TEST(PerformQueue, ManualLoopRunsHandedInBlocksBeforeItsTimers) {
  auto clock = std::make_shared<ManualClock>();
  auto loop = std::make_shared<ManualRunLoop>(clock);
  Clock::setCurrent(clock);
  RunLoop::setMain(loop);
  std::vector<std::string> log;
  auto timer = std::make_shared<Recorder>(Recorder{&log, "timer"});
  Timer::scheduledTimerWithTimeInterval(1.0, timer, &Recorder::tick, false);
  std::thread([&, queue = loop->performQueue()] {
    queue->perform([&] { log.push_back("block"); });
  }).join();
  // A zero timeout just asks whether a block is waiting; the block stays queued, as the empty log
  // confirms.
  EXPECT_TRUE(loop->waitForPerformedBlock(0.0));
  EXPECT_TRUE(log.empty()) << "nothing runs until the loop does";
  loop->advanceBy(1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"block", "timer@1.00"}));
  EXPECT_FALSE(loop->waitForPerformedBlock(0.0));
  RunLoop::setMain(nullptr);
  Clock::setCurrent(nullptr);
}

}  // namespace
TEST_F(ManualRunLoopTest, ObserversRunOnceAfterEachDeliveryAndNotForNestedOnes) {
  auto poll = recorder("poll");
  Timer::scheduledTimerWithTimeInterval(0.5, poll, &Recorder::tick, true);
  const auto token = RunLoop::addObserver([this] { log.push_back("observer"); });
  // Two firings in one advance bring two observer passes, one after each, not one at the end.
  loop->advanceBy(1.0);
  // A host call that delivers an event inside it: one pass, at the end.
  RunLoop::deliver([this] {
    log.push_back("host");
    RunLoop::deliver([this] { log.push_back("event"); });
  });
  RunLoop::removeObserver(token);
  loop->advanceBy(0.5);
  EXPECT_EQ(log, (std::vector<std::string>{"poll@0.50", "observer", "poll@1.00", "observer", "host",
                                           "event", "observer", "poll@1.50"}));
}

TEST(EventLoopRunLoop, ObserversRunAfterATimerFiredFromQtsLoop) {
  auto loop = std::make_shared<foundation::EventLoopRunLoop>();
  RunLoop::setMain(loop);
  std::vector<std::string> log;
  const auto token = RunLoop::addObserver([&] { log.push_back("observer"); });
  // No target is given, so the action itself captures what it needs; false makes it fire once,
  // which keeps the log at two entries.
  Timer::schedule(
      0.001, nullptr, [&](Timer&) { log.push_back("timer"); }, false);
  QElapsedTimer waited;
  waited.start();
  while (log.size() < 2 && waited.elapsed() < 2000) QCoreApplication::processEvents();
  RunLoop::removeObserver(token);
  RunLoop::setMain(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "observer"}));
}
