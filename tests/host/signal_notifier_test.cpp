/*
 * Raises SIGUSR2 in the test's own process and checks that the callback waits for the Qt event
 * loop, that a burst is folded, and that a signal has one notifier at a time.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <stdexcept>

#include "host/SignalNotifier.h"

namespace {

// Runs for the whole time instead of stopping at the first call, so a surplus call would be
// counted too.
void processEventsFor(int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(SignalNotifier, ASignalBecomesACallOnTheEventLoop) {
  int calls = 0;
  {
    host::SignalNotifier notifier(SIGUSR2, [&] { ++calls; });
    ASSERT_TRUE(notifier.isActive());
    ASSERT_EQ(::raise(SIGUSR2), 0);
    EXPECT_EQ(calls, 0) << "called from the signal handler";
    processEventsFor(100);
    EXPECT_EQ(calls, 1);
    // A burst before the loop runs again is one call.
    for (int i = 0; i < 5; ++i) ::raise(SIGUSR2);
    processEventsFor(100);
    EXPECT_EQ(calls, 2);
    EXPECT_THROW(host::SignalNotifier(SIGUSR2, [] {}), std::logic_error);
  }
  // Gone, it leaves the signal to its default action again.
  struct sigaction action {};
  ASSERT_EQ(::sigaction(SIGUSR2, nullptr, &action), 0);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
  // Adding 10 tells the callbacks apart: 2 + 10 = 12.
  host::SignalNotifier again(SIGUSR2, [&] { calls += 10; });
  ::raise(SIGUSR2);
  processEventsFor(100);
  EXPECT_EQ(calls, 12);
}

}  // namespace
