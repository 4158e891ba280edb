// Artwork on a mount whose server never answers a read (a hung NFS, sshfs
// or FUSE server), served by this test: the bridge goes on following the
// player and answering commands, and stops at once when told to.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <iostream>

#include "BridgeFixture.h"
#include "tests/widget/stalled_mount.h"

namespace {

class StalledArtworkTest : public BridgeFixture {};

TEST_F(StalledArtworkTest, AReadThatNeverReturnsHoldsUpNothing) {
  ASSERT_TRUE(QDir().mkpath(path("mount")));
  // Mounted in this test's own mount namespace, which the bridge inherits.
  StalledMount mount(path("mount").toStdString());
  if (!mount.ok()) GTEST_SKIP() << "FUSE cannot be mounted here (needs root and /dev/fuse)";
  const QString stalled = "file://" + QString::fromStdString(mount.file());

  QProcess& bridge = startBridge();
  QProcess& player = startScriptedPlayer();
  say(player, "track Stuck\t" + stalled + "\t30000000");
  ASSERT_TRUE(waitFor([&] { return state().value("title").toString() == "Stuck"; }))
      << bridge.readAllStandardError().toStdString();

  // While the read hangs, commands are carried and signals followed.
  EXPECT_EQ(run(VESK_MPRIS_PROGRAM, {"vesk://togglePlay"}).exitCode, 0);
  EXPECT_TRUE(waitFor([&] { return !state().value("playing").toBool(); }));
  say(player, "track Free\t\t30000000");
  EXPECT_TRUE(waitFor([&] { return state().value("title").toString() == "Free"; }));
  EXPECT_FALSE(QFile::exists(container() + "/playbackimage.dat"));

  // Told to stop while a read of the mount is under way, it stops.
  say(player, "track Stuck again\t" + stalled + "\t30000000");
  ASSERT_TRUE(waitFor([&] { return state().value("title").toString() == "Stuck again"; }));
  QElapsedTimer stopping;
  stopping.start();
  bridge.terminate();
  EXPECT_TRUE(bridge.waitForFinished(2000)) << "still running after SIGTERM";
  std::cout << "stopped " << stopping.elapsed() << " ms after SIGTERM" << std::endl;
  EXPECT_EQ(bridge.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(bridge.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(container() + "/playbackstate.dat"));
  // The readers left stuck end once the mount answers.
  mount.answerStalledReads();
}

}  // namespace
