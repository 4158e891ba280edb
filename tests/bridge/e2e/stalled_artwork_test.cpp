// Artwork on a mount whose server never answers a read (a hung NFS, sshfs
// or FUSE server), served by this test: the bridge goes on following the
// player and answering commands, and stops at once when told to.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <iostream>
#include <memory>

#include "BridgeFixture.h"
#include "tests/widget/stalled_mount.h"

using bridge::BridgeFixture;
using widget_test::StalledMount;

namespace {

class StalledArtworkTest : public BridgeFixture {};

QByteArray image(const char* format, QColor colour) {
  QImage picture(64, 64, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format);
  return bytes;
}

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
  // Its read has come to the mount and hangs there.
  ASSERT_TRUE(waitFor([&] { return mount.stalledReadCount() == 1; }, std::chrono::seconds(20)))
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
  ASSERT_EQ(mount.stalledReadCount(), 1) << "the read of the mount no longer hangs";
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

// More reads stuck than the bridge ever let hang at once before (four), each
// on a mount of its own: the next file is read all the same, and so is
// another player's, and the bridge says once what it gave up on.
TEST_F(StalledArtworkTest, StuckReadsCostOnlyTheirOwnPaths) {
  std::vector<std::unique_ptr<StalledMount>> mounts;
  for (int i = 0; i < 5; ++i) {
    const QString folder = path("mount" + QString::number(i));
    ASSERT_TRUE(QDir().mkpath(folder));
    mounts.push_back(std::make_unique<StalledMount>(folder.toStdString()));
    if (!mounts.back()->ok())
      GTEST_SKIP() << "FUSE cannot be mounted here (needs root and /dev/fuse)";
  }
  const auto stalled = [&](int mount) {
    return "file://" + QString::fromStdString(mounts[std::size_t(mount)]->file());
  };

  QProcess& bridge = startBridge();
  QProcess& player = startScriptedPlayer();
  for (int i = 0; i < 5; ++i) {
    say(player, "track Stuck " + QString::number(i) + '\t' + stalled(i) + "\t30000000");
    // Its read has come to the mount and hangs there.
    ASSERT_TRUE(waitFor([&] { return mounts[std::size_t(i)]->stalledReadCount() == 1; },
                        std::chrono::seconds(20)))
        << "mount " << i << ' ' << bridge.readAllStandardError().toStdString();
  }
  const QByteArray png = image("PNG", Qt::darkGreen);
  QFile cover(path("cover.png"));
  ASSERT_TRUE(cover.open(QIODevice::WriteOnly) && cover.write(png) == png.size());
  cover.close();
  say(player, "track Free\tfile://" + cover.fileName() + "\t30000000");
  EXPECT_TRUE(waitFor([&] { return bytes("playbackimage.dat") == png; }, std::chrono::seconds(20)))
      << bridge.readAllStandardError().toStdString();

  // Another player's file, read while these hang.
  const QByteArray jpeg = image("JPEG", Qt::darkBlue);
  startMpv({{"Morning Tram", "The Lantern Choir", "City Lights", 30}}, jpeg);
  EXPECT_TRUE(
      waitFor([&] { return bytes("playbackimage.dat") == jpeg; }, std::chrono::seconds(20)));

  bridge.terminate();
  ASSERT_TRUE(bridge.waitForFinished(5000));
  const QString err = QString::fromUtf8(bridge.readAllStandardError());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(err.count(QString::fromStdString(mounts[std::size_t(i)]->file())), 1)
        << err.toStdString();
  }
}

}  // namespace
