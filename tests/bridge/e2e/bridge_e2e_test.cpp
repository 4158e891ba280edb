// vesk-mpris beside real mpv players (with mpv-mpris) on a private session
// bus: what the container shows of them, and what the widget's commands,
// opened through the desktop's handler, do to them.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include "BridgeFixture.h"

using bridge::BridgeFixture;

namespace {

const std::vector<BridgeFixture::Track> kAlbum = {
    {"Morning Tram", "The Lantern Choir", "City Lights", 30},
    {"Slow Tide", "Harbour Static", "Low Water", 30},
};

// The tests compare the artwork file with these bytes one for one, so a cover has to reach the
// container unchanged.
QByteArray jpeg() {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(QColor(200, 80, 60));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

class BridgeE2E : public BridgeFixture {
 protected:
  double position(const QString& player) { return playerctl(player, {"position"}).toDouble(); }
};

TEST_F(BridgeE2E, ShowsMpvsTrackAndKeepsItsPositionCurrent) {
  const QByteArray cover = jpeg();
  QProcess& bridge = startBridge();
  // Read without waiting, so this relies on startBridge() returning only once the first state is
  // written.
  EXPECT_EQ(state(), QJsonObject({{"playing", false}}));  // no player yet
  startMpv(kAlbum, cover);
  ASSERT_TRUE(shows("Morning Tram", true)) << bridge.readAllStandardError().toStdString();
  const QJsonObject first = state();
  EXPECT_EQ(first.value("artist").toString(), "The Lantern Choir");
  EXPECT_EQ(first.value("album").toString(), "City Lights");
  // The track lasts 30 seconds, so the minutes left are 0 whenever this is read; the seconds
  // depend on timing and are not checked.
  EXPECT_EQ(first.value("remaining").toString().left(3), "-0:");
  // The artwork is fetched off the bridge's main thread: it follows a moment later.
  EXPECT_TRUE(waitFor([&] { return bytes("playbackimage.dat") == cover; }));
  // Players do not signal their position: the bridge asks twice a second.
  ASSERT_TRUE(waitFor([&] { return state().value("ratio").toDouble() > 0.05; }));
  // Above 0.05 of 30 seconds means past 1.5 seconds. The further 0.02 below is 0.6 seconds more,
  // longer than the half second between two questions, so a ratio written once and then left alone
  // fails.
  const double ratio = state().value("ratio").toDouble();
  EXPECT_TRUE(waitFor([&] { return state().value("ratio").toDouble() >= ratio + 0.02; }))
      << "the ratio stayed at " << ratio;
  // The two sides are read at different moments and the bridge's may be half a second old, hence a
  // whole second of tolerance.
  EXPECT_NEAR(state().value("ratio").toDouble() * 30, position("mpv"), 1.0);
  // While it plays, every rewrite is new data.
  EXPECT_NE(bytes("playbackstate.dat"), bytes("playbackstate-last.dat"));
}

TEST_F(BridgeE2E, CommandsThroughTheDesktopsHandlerReachMpv) {
  startBridge();
  startMpv(kAlbum);
  ASSERT_TRUE(shows("Morning Tram", true));

  open("vesk://togglePlay");
  EXPECT_TRUE(waitFor([&] { return playerctl("mpv", {"status"}) == "Paused"; }));
  EXPECT_TRUE(shows("Morning Tram", false));
  // Paused, the files settle: the host's "anything new?" gets no.
  EXPECT_TRUE(
      waitFor([&] { return bytes("playbackstate.dat") == bytes("playbackstate-last.dat"); }));

  open("vesk://seek?0.500000");
  EXPECT_TRUE(waitFor([&] { return std::abs(position("mpv") - 15.0) < 0.3; })) << position("mpv");
  EXPECT_TRUE(waitFor([&] { return std::abs(state().value("ratio").toDouble() - 0.5) < 0.01; }));
  // Paused, mpv stays where it landed (within a frame of 0:15), and the
  // bridge's next poll of the position shows that second: the state read
  // first may still hold a position from before mpv settled.
  const int landed = int(position("mpv"));
  const QString shown = QString("0:%1").arg(landed, 2, 10, QChar('0'));
  EXPECT_TRUE(waitFor([&] { return state().value("elapsed").toString() == shown; }))
      << state().value("elapsed").toString().toStdString() << ", mpv at " << position("mpv");

  open("vesk://next");
  EXPECT_TRUE(waitFor([&] { return playerctl("mpv", {"metadata", "title"}) == "Slow Tide"; }));
  EXPECT_TRUE(waitFor([&] { return state().value("title").toString() == "Slow Tide"; }));
  open("vesk://previous");
  EXPECT_TRUE(waitFor([&] { return playerctl("mpv", {"metadata", "title"}) == "Morning Tram"; }));

  open("vesk://togglePlay");
  EXPECT_TRUE(waitFor([&] { return playerctl("mpv", {"status"}) == "Playing"; }));
  EXPECT_TRUE(shows("Morning Tram", true));
}

TEST_F(BridgeE2E, MpvQuittingGivesTheIdleState) {
  startBridge();
  QProcess& mpv = startMpv(kAlbum, jpeg());
  ASSERT_TRUE(shows("Morning Tram", true));
  // The artwork must have been there once, or its absence after the quit would prove nothing.
  ASSERT_TRUE(waitFor([&] { return !bytes("playbackimage.dat").isEmpty(); }));
  stop(mpv);
  EXPECT_TRUE(waitFor([&] {
    return state() == QJsonObject({{"playing", false}});
  })) << QJsonDocument(state()).toJson().toStdString();
  EXPECT_FALSE(QFile::exists(container() + "/playbackimage.dat"));
  // A command with no player to take it changes nothing, and says so.
  const Run handler = run(VESK_MPRIS_PROGRAM, {"vesk://next"});
  // The bridge still runs here and has no player to pass the command to; with no bridge at all the
  // message is another one, as the test of stopping in order shows.
  EXPECT_EQ(handler.exitCode, 1);
  EXPECT_TRUE(handler.err.contains("no MPRIS player")) << handler.err.toStdString();
}

TEST_F(BridgeE2E, FollowsASecondPlayerThatStartsWhileTheFirstIsPaused) {
  startBridge();
  startMpv({kAlbum[0]});
  ASSERT_TRUE(shows("Morning Tram", true));
  open("vesk://togglePlay");
  ASSERT_TRUE(shows("Morning Tram", false));

  // It starts while the first is paused, so a playing newcomer takes over without a command.
  QProcess& second = startMpv({{"Night Bus", "Marble Orchestra", "Overtures", 30}});
  ASSERT_TRUE(shows("Night Bus", true));
  // Commands now go to the second: the first stays paused.
  open("vesk://togglePlay");
  ASSERT_TRUE(shows("Night Bus", false));
  EXPECT_EQ(playerctl("mpv", {"status"}), "Paused");
  // The first mpv holds the plain name on the bus, so the second is addressed by its process id.
  EXPECT_EQ(playerctl("mpv.instance" + QString::number(second.processId()), {"status"}), "Paused");

  // Gone, it leaves the one that played before it.
  stop(second);
  EXPECT_TRUE(shows("Morning Tram", false));
}

TEST_F(BridgeE2E, APinnedPlayerIsTheOnlyOneFollowed) {
  startMpv({kAlbum[0]});
  // mpv plays before the bridge starts, so the idle state below cannot come from a player that was
  // not up yet.
  ASSERT_TRUE(waitFor([&] { return playerctl("mpv", {"status"}) == "Playing"; }));
  startBridge({"--player", "vlc"});
  // Only mpv plays, and it is not the one asked for.
  QThread::msleep(700);
  // Nothing happens that could be waited for, so a fixed pause gives a wrong follow time to show.
  EXPECT_EQ(state(), QJsonObject({{"playing", false}}));
}

TEST_F(BridgeE2E, StopsInOrderAndRefusesASecondBridge) {
  QProcess& bridge = startBridge();
  // run() returns although the first bridge goes on: the second has to give up by itself.
  const Run second = run(VESK_MPRIS_PROGRAM, {});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_TRUE(second.err.contains("another instance")) << second.err.toStdString();
  // Exit code 0 together with the removed state file and socket: a later handler must find no
  // trace of a bridge to talk to.
  stop(bridge);
  EXPECT_EQ(bridge.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(container() + "/playbackstate.dat"));
  EXPECT_FALSE(QFile::exists(runtime() + "/vesk-mpris.socket"));
  const Run handler = run(VESK_MPRIS_PROGRAM, {"vesk://next"});
  EXPECT_EQ(handler.exitCode, 1);
  EXPECT_TRUE(handler.err.contains("no vesk-mpris runs")) << handler.err.toStdString();
}

}  // namespace

namespace {

using BridgeProgram = BridgeFixture;

// What was asked for goes to standard output with exit code 0; a wrong call prints its reason and
// the usage to standard error with exit code 2, leaving standard output empty.
TEST_F(BridgeProgram, AnswersHelpVersionAndBadOptionsAsAProgramShould) {
  const Run help = run(VESK_MPRIS_PROGRAM, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: vesk-mpris [--player NAME]\n"));
  EXPECT_TRUE(help.err.isEmpty());
  const Run version = run(VESK_MPRIS_PROGRAM, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.contains(QRegularExpression("^vesk-mpris \\d+\\.\\d+\\.\\d+\n$")))
      << version.out.toStdString();
  // In turn an unknown option, an option without its value, and a value that cannot be a player's
  // name.
  for (const QStringList& bad :
       {QStringList{"--bogus"}, QStringList{"--player"}, QStringList{"--player", "no/name"}}) {
    const Run refused = run(VESK_MPRIS_PROGRAM, bad);
    EXPECT_EQ(refused.exitCode, 2) << bad.join(' ').toStdString();
    // Splitting gives at least one element even for empty output, so lines[0] is valid; value(1)
    // gives an empty string when there is no second line.
    const QStringList lines = refused.err.split('\n');
    EXPECT_TRUE(lines[0].startsWith("vesk-mpris: ")) << refused.err.toStdString();
    EXPECT_EQ(lines.value(1), "Usage: vesk-mpris [--player NAME]");
    EXPECT_TRUE(refused.out.isEmpty());
  }
}

TEST_F(BridgeProgram, WithoutASessionBusSaysSoAndLeavesNothing) {
  QProcess bridge;
  auto env = environment();
  // Replaces the fixture's own bus address with a socket path that nothing listens on.
  env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path("no-bus"));
  bridge.setProcessEnvironment(env);
  bridge.start(VESK_MPRIS_PROGRAM, {});
  // The program has to give up by itself: it must not wait for a bus to appear.
  ASSERT_TRUE(bridge.waitForFinished(10000));
  EXPECT_EQ(bridge.exitCode(), 1);
  const QString err = QString::fromUtf8(bridge.readAllStandardError());
  EXPECT_TRUE(err.startsWith("vesk-mpris: no session bus")) << err.toStdString();
  EXPECT_FALSE(QFile::exists(container() + "/playbackstate.dat"));
  EXPECT_FALSE(QFile::exists(runtime() + "/vesk-mpris.socket"));
}

}  // namespace
