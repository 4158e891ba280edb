#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/foundation/SignalNotifier.h"

namespace {

void processEventsFor(int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

using foundation::SignalNotifier;

TEST(SignalNotifier, ASignalBecomesACallOnTheEventLoop) {
  int calls = 0;
  {
    SignalNotifier notifier({SIGUSR2}, [&](int) { ++calls; });
    ASSERT_TRUE(notifier.isActive());
    ASSERT_EQ(::raise(SIGUSR2), 0);
    EXPECT_EQ(calls, 0) << "called from the signal handler";
    processEventsFor(100);
    EXPECT_EQ(calls, 1);
    // A burst before the loop runs again is one call.
    for (int i = 0; i < 5; ++i) ::raise(SIGUSR2);
    processEventsFor(100);
    EXPECT_EQ(calls, 2);
    EXPECT_THROW(SignalNotifier({SIGUSR2}, [](int) {}), std::logic_error);
    EXPECT_THROW(SignalNotifier({SIGUSR1, SIGUSR1}, [](int) {}), std::logic_error);
  }
  // Gone, it leaves the signal to its default action again.
  struct sigaction action {};
  ASSERT_EQ(::sigaction(SIGUSR2, nullptr, &action), 0);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
  SignalNotifier again({SIGUSR2}, [&](int) { calls += 10; });
  ::raise(SIGUSR2);
  processEventsFor(100);
  EXPECT_EQ(calls, 12);
}

TEST(SignalNotifier, ASignalHeldBeforeItsNotifierIsDeliveredOnceTheNotifierIsMade) {
  SignalNotifier::holdUntilNotified({SIGUSR2});
  // Without the hold this would end the test program.
  ASSERT_EQ(::raise(SIGUSR2), 0);
  ASSERT_EQ(::raise(SIGUSR2), 0);
  std::vector<int> calls;
  SignalNotifier notifier({SIGUSR2}, [&](int signal) { calls.push_back(signal); });
  processEventsFor(100);
  EXPECT_EQ(calls, std::vector<int>{SIGUSR2});
  ::raise(SIGUSR2);
  processEventsFor(100);
  EXPECT_EQ(calls, (std::vector<int>{SIGUSR2, SIGUSR2}));
}

TEST(SignalNotifier, SaysWhichOfItsSignalsCameWhicheverThreadTookIt) {
  std::vector<int> arrived;
  SignalNotifier notifier({SIGUSR1, SIGUSR2, SIGHUP},
                          [&](int signal) { arrived.push_back(signal); });
  // A program's other threads (Qt's D-Bus thread, a decoder) may be the one
  // the kernel hands a process signal to.
  std::thread worker([] {
    ::raise(SIGHUP);  // to this very thread
    ::raise(SIGUSR1);
    ::raise(SIGHUP);
  });
  worker.join();
  processEventsFor(100);
  EXPECT_EQ(arrived, (std::vector<int>{SIGHUP, SIGUSR1}));
}

}  // namespace
