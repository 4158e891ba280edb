// The session bus dies under a running bridge: it does not go on showing a
// player it can no longer reach.

#include <gtest/gtest.h>

#include "BridgeFixture.h"

using bridge::BridgeFixture;

namespace {

class BusLossTest : public BridgeFixture {};

TEST_F(BusLossTest, TheBridgeShowsIdleAndStopsWithAFailure) {
  QProcess& bridge = startBridge();
  QProcess& player = startScriptedPlayer();
  say(player, "track Live\t\t60000000");
  ASSERT_TRUE(waitFor([&] { return state().value("playing").toBool(); }))
      << bridge.readAllStandardError().toStdString();

  stopBus();
  // Gone from the container (the widget's idle layout), and gone with a
  // status that tells a session manager to start it again.
  EXPECT_TRUE(bridge.waitForFinished(5000)) << "the bridge goes on without its bus";
  EXPECT_EQ(bridge.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(bridge.exitCode(), 1);
  EXPECT_TRUE(bridge.readAllStandardError().contains("the session bus has gone"));
  EXPECT_FALSE(QFile::exists(container() + "/playbackstate.dat"));
  EXPECT_FALSE(QFile::exists(runtime() + "/vesk-mpris.socket"));
  // The widget's commands fail, and say so.
  const Run handler = run(VESK_MPRIS_PROGRAM, {"vesk://togglePlay"});
  EXPECT_EQ(handler.exitCode, 1);
  EXPECT_FALSE(handler.err.isEmpty());
}

}  // namespace
