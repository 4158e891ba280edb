// A player on the bus that sends malformed and huge metadata, and a flood of
// it, and then never answers a call: the bridge shows what it can of it, bounded, and goes on
// answering the widget at once and following the bus.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <iostream>

#include "BridgeFixture.h"

using bridge::BridgeFixture;

namespace {

// Set in the copy of this program that plays the hostile player.
constexpr char kHostileVariable[] = "VESK_HOSTILE_PLAYER";
const QString kPath = "/org/mpris/MediaPlayer2";

void sendPropertiesChanged(QDBusConnection& bus, const QVariantList& arguments) {
  auto signal =
      QDBusMessage::createSignal(kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
  signal.setArguments(arguments);
  EXPECT_TRUE(bus.send(signal));
}

TEST(HostilePlayer, Serve) {
  if (!qEnvironmentVariableIsSet(kHostileVariable)) GTEST_SKIP() << "the hostile player's part";
  QDBusConnection bus = QDBusConnection::sessionBus();
  QObject player;
  ASSERT_TRUE(bus.registerObject(kPath, &player, QDBusConnection::ExportAllContents));
  ASSERT_TRUE(bus.registerService("org.mpris.MediaPlayer2.hostile"));
  const QString iface = "org.mpris.MediaPlayer2.Player";
  // Arguments of the wrong types altogether.
  sendPropertiesChanged(bus, {5, QString("no map"), 7});
  sendPropertiesChanged(
      bus, {iface, QVariantMap{{"Metadata", "no map"}, {"PlaybackStatus", 3}}, QStringList{}});
  auto seeked = QDBusMessage::createSignal(kPath, iface, "Seeked");
  seeked << QString("soon");
  bus.send(seeked);
  // A flood of changes, as fast as the bus takes them.
  for (int i = 0; i < 2000; ++i) {
    sendPropertiesChanged(
        bus, {iface,
              QVariantMap{{"PlaybackStatus", "Playing"},
                          {"Metadata", QVariantMap{{"xesam:title", QString::number(i)}}}},
              QStringList{}});
  }
  // Then a track made of wrong types, and a title of 8 million characters.
  const QVariantMap metadata = {
      {"xesam:title", QString(8'000'000, QChar('x'))},
      {"xesam:artist", QVariantList{1, 2.5}},
      {"xesam:album", QVariantMap{{"a", 1}}},
      {"mpris:length", QString("long")},
      {"mpris:trackid", 12},
      {"mpris:artUrl", QString("file:///dev/zero")},
  };
  // The flood has the bridge stop listening for a while, however long a
  // loaded machine makes it: the track is said again twice a second, below
  // any flood, until the bridge listens again and takes it. The loop never
  // runs again: no call to the player is ever answered.
  std::cout << "ready" << std::endl;
  for (;;) {
    sendPropertiesChanged(
        bus,
        {iface, QVariantMap{{"PlaybackStatus", "Playing"}, {"Metadata", metadata}}, QStringList{}});
    QThread::msleep(500);
  }
}

class HostilePlayerTest : public BridgeFixture {};

TEST_F(HostilePlayerTest, NeitherStallsNorCrashesTheBridge) {
  QProcess& bridge = startBridge();
  startMpv({{"Morning Tram", "The Lantern Choir", "City Lights", 30}});
  ASSERT_TRUE(waitFor([&] { return state().value("title").toString() == "Morning Tram"; }));

  QProcessEnvironment hostileEnvironment;
  hostileEnvironment.insert(kHostileVariable, "1");
  QProcess& hostile = startProcess(QCoreApplication::applicationFilePath(),
                                   {"--gtest_filter=HostilePlayer.Serve"}, hostileEnvironment);
  // It plays and started last: the bridge follows it, with what it can read.
  ASSERT_TRUE(waitFor([&] { return state().value("title").toString().startsWith("xxx"); },
                      std::chrono::seconds(20)))
      << hostile.readAll().toStdString() << bridge.readAllStandardError().toStdString();
  const QJsonObject shown = state();
  EXPECT_EQ(shown.value("title").toString().size(), 1000);
  EXPECT_TRUE(shown.value("playing").toBool());
  for (const char* absent : {"artist", "album"}) EXPECT_FALSE(shown.contains(absent)) << absent;
  // Its length is no number: no times, the slider at the start.
  EXPECT_EQ(shown.value("elapsed"), QJsonValue(""));
  EXPECT_EQ(shown.value("remaining"), QJsonValue(""));
  EXPECT_EQ(shown.value("ratio"), QJsonValue(0));
  EXPECT_FALSE(QFile::exists(container() + "/playbackimage.dat"));

  // Commands are answered at once, though the player never answers the bridge.
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(run(VESK_MPRIS_PROGRAM, {"vesk://togglePlay"}).exitCode, 0);
  const Run seek = run(VESK_MPRIS_PROGRAM, {"vesk://seek?0.5"});
  EXPECT_EQ(seek.exitCode, 1);  // no length, no id: nothing to seek in
  EXPECT_TRUE(seek.err.contains("no length")) << seek.err.toStdString();
  EXPECT_LT(timer.elapsed(), 1000);

  // Gone, it leaves mpv, which still plays.
  stop(hostile);
  EXPECT_TRUE(waitFor([&] { return state().value("title").toString() == "Morning Tram"; }));
  EXPECT_TRUE(state().value("playing").toBool());
  EXPECT_EQ(bridge.state(), QProcess::Running);
}

}  // namespace
