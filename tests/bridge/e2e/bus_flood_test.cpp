// Players that flood the session bus with large signals, as fast as the bus
// takes them: the bridge reads them as they come, shows the newest, and
// follows a well-behaved player that starts once they have gone.

#include <gtest/gtest.h>

#include "BridgeFixture.h"

using bridge::BridgeFixture;

namespace {

using namespace std::chrono_literals;

class BusFloodTest : public BridgeFixture {};

TEST_F(BusFloodTest, TwoPlayersFloodingLargeMetadataNeverStopTheBridgeReading) {
  QProcess& bridge = startBridge();
  // About 200 MB of signals each.
  QProcess& first = startTestPlayer({"floodA", "metadata", "4000"});
  QProcess& second = startTestPlayer({"floodB", "metadata", "4000"});
  EXPECT_TRUE(awaitOutput(first, "done", 120s));
  EXPECT_TRUE(awaitOutput(second, "done", 120s));
  // Read to the end: the newest of the player that started playing last.
  EXPECT_TRUE(waitFor([&] { return state().value("title").toString() == "floodB last"; }, 30s))
      << state().value("title").toString().left(40).toStdString()
      << bridge.readAllStandardError().toStdString();

  stop(first);
  stop(second);
  QProcess& calm = startScriptedPlayer();
  say(calm, "track Calm\t\t60000000");
  EXPECT_TRUE(waitFor([&] { return state().value("title").toString() == "Calm"; }, 30s))
      << state().value("title").toString().left(40).toStdString();
  EXPECT_EQ(run(VESK_MPRIS_PROGRAM, {"vesk://togglePlay"}).exitCode, 0);
  EXPECT_TRUE(waitFor([&] { return !state().value("playing").toBool(); }, 10s));
  EXPECT_FALSE(bridge.readAllStandardError().contains("QSocketNotifier"));
}

}  // namespace
