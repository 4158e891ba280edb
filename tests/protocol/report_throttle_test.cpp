/*
 * Checks ReportThrottle with a limit of 3 lines in 300 ms, collecting what it passes on in a
 * vector. The event loop has to run between the steps for the summary to arrive.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <string>
#include <vector>

#include "protocol/ReportThrottle.h"

namespace protocol {
namespace {

using namespace std::chrono_literals;

void serveFor(std::chrono::milliseconds time) {
  QDeadlineTimer deadline(time);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(ReportThrottle, PassesABurstThenTellsHowManyItLeftOutAndStartsAfresh) {
  std::vector<std::string> lines;
  ReportThrottle throttle([&](const std::string& line) { lines.push_back(line); }, 3, 300ms);
  // Three of the 1000 pass at once, which leaves 1000 - 3 = 997 for the summary.
  for (int i = 0; i < 1000; ++i) throttle.report("refused " + std::to_string(i));
  EXPECT_EQ(lines, (std::vector<std::string>{"refused 0", "refused 1", "refused 2"}));

  serveFor(450ms);
  ASSERT_EQ(lines.size(), 4u);
  // rfind from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(lines[3].rfind("left out 997 more reports", 0), 0u) << lines[3];

  // A new window: a burst passes again, and nothing was left out of it.
  throttle.report("later");
  serveFor(450ms);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], "later");
}

}  // namespace
}  // namespace protocol
