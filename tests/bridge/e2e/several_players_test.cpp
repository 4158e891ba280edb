// Several MPRIS players at once, real ones (mpv) and python-dbus ones: which
// one the bridge follows, what the state lists of them all, choosing one and
// raising it through the desktop's handler, and players that try to take
// the widget by flooding or by their names.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QUrl>
#include <iostream>

#include "BridgeFixture.h"

using bridge::BridgeFixture;

namespace {

using namespace std::chrono_literals;

class SeveralPlayersTest : public BridgeFixture {
 protected:
  // The "players" entry of `id`, empty when it is not listed.
  QJsonObject listed(const QString& id) const {
    for (const QJsonValue entry : state().value("players").toArray()) {
      if (entry.toObject().value("id").toString() == id) return entry.toObject();
    }
    return {};
  }
};

TEST_F(SeveralPlayersTest, APauseNeverLeavesThePlayerAndChoosingOneFollowsIt) {
  startBridge();
  startMpv({{"Morning Tram", "The Lantern Choir", "City Lights", 60}});
  ASSERT_TRUE(shows("Morning Tram", true));
  QProcess& second = startMpv({{"Night Bus", "Marble Orchestra", "Overtures", 60}});
  const QString secondId = "mpv.instance" + QString::number(second.processId());
  // The one that started playing last.
  ASSERT_TRUE(shows("Night Bus", true));
  EXPECT_EQ(state().value("player").toString(), "mpv");
  EXPECT_EQ(state().value("players").toArray().size(), 2);
  EXPECT_EQ(listed("mpv"), QJsonObject({{"id", "mpv"}, {"name", "mpv"}, {"playing", true}}));

  // Paused from the widget, it stays on screen while the other plays on,
  // and the next press plays it again.
  open("vesk://togglePlay");
  ASSERT_TRUE(shows("Night Bus", false));
  EXPECT_TRUE(waitFor([&] { return listed(secondId).value("playing") == QJsonValue(false); }));
  EXPECT_EQ(listed("mpv").value("playing"), QJsonValue(true));
  QThread::msleep(700);  // any jump would come within the bridge's spacing
  EXPECT_TRUE(shows("Night Bus", false));
  open("vesk://togglePlay");
  EXPECT_TRUE(shows("Night Bus", true));
  EXPECT_EQ(playerctl("mpv", {"status"}), "Playing");

  // Chosen through the desktop's handler, the first is followed, and the
  // other starting to play again does not take it.
  open("vesk://choosePlayer?id=mpv");
  EXPECT_TRUE(shows("Morning Tram", true));
  open("vesk://togglePlay");
  EXPECT_TRUE(shows("Morning Tram", false));
  EXPECT_EQ(playerctl(secondId, {"status"}), "Playing");
  ASSERT_EQ(playerctl(secondId, {"pause"}), "");
  ASSERT_EQ(playerctl(secondId, {"play"}), "");
  EXPECT_TRUE(waitFor([&] { return listed(secondId).value("playing") == QJsonValue(true); }));
  QThread::msleep(700);
  EXPECT_TRUE(shows("Morning Tram", false));
  // Chosen back, by its id percent-encoded, the second is followed again.
  open("vesk://choosePlayer?id=" + QString::fromLatin1(QUrl::toPercentEncoding(secondId, {}, ".")));
  EXPECT_TRUE(shows("Night Bus", true));
}

TEST_F(SeveralPlayersTest, AChoiceOfNoPlayerIsABadCommandThatChangesNothing) {
  QProcess& bridge = startBridge();
  startMpv({{"Morning Tram", "The Lantern Choir", "City Lights", 60}});
  ASSERT_TRUE(shows("Morning Tram", true));
  const QByteArray before = bytes("playbackstate.dat");
  struct Case {
    QString url;
    const char* said;
  };
  // Handed to the handler as the desktop does; an id of a mebibyte cannot be
  // (the kernel takes no argument past 128 KiB), so the largest that can.
  const Case cases[] = {
      {"vesk://choosePlayer?id=vlc", "no player vlc on the bus"},
      {"vesk://choosePlayer?id=", "needs a player's id"},
      {"vesk://choosePlayer?id=%2E%2E%2Fetc", "is no player's id"},
      {"vesk://choosePlayer?id=" + QString(100 * 1024, 'm'), "too long"},
  };
  for (const Case& c : cases) {
    const Run handler = run(VESK_MPRIS_PROGRAM, {c.url});
    EXPECT_EQ(handler.exitCode, 1) << c.said;
    EXPECT_TRUE(handler.err.contains(c.said)) << handler.err.left(300).toStdString();
  }
  EXPECT_TRUE(waitFor([&] { return state().value("title").toString() == "Morning Tram"; }));
  EXPECT_EQ(state().value("player"), QJsonValue("mpv"));
  // The one the bridge could tell apart from syntax is reported there too.
  stop(bridge);
  EXPECT_TRUE(bridge.readAllStandardError().contains("choosePlayer: no player vlc on the bus"));
  EXPECT_FALSE(before.isEmpty());
}

TEST_F(SeveralPlayersTest, RaiseReachesAPlayerThatCanRaiseAndOnlyThat) {
  startBridge();
  QProcess& windowed = startTestPlayer({"windowed", "plays", "--can-raise"});
  ASSERT_TRUE(shows("windowed", true));
  startTestPlayer({"headless", "plays", "--identity", "No Window"});
  ASSERT_TRUE(shows("headless", true));
  EXPECT_EQ(state().value("player"), QJsonValue("No Window"));

  const Run refused = run(VESK_MPRIS_PROGRAM, {"vesk://raise"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains("No Window has no window to raise"))
      << refused.err.toStdString();

  open("vesk://choosePlayer?id=windowed");
  ASSERT_TRUE(shows("windowed", true));
  EXPECT_EQ(state().value("player"), QJsonValue("Player windowed"));
  open("vesk://raise");
  EXPECT_TRUE(awaitOutput(windowed, "raised", 10s));
}

TEST_F(SeveralPlayersTest, NamesOfAnyLengthAndCharactersAreListedEscapedAndCut) {
  startBridge();
  const QString hostile = QString::fromUtf8("\u202Eevil\n") + QString(5000, 'x');
  startTestPlayer({"named", "plays", "--identity", hostile});
  ASSERT_TRUE(waitFor([&] { return listed("named").value("name").toString().size() == 64; }))
      << QJsonDocument(state()).toJson().left(300).toStdString();
  const QString name = listed("named").value("name").toString();
  EXPECT_TRUE(name.startsWith(QString::fromUtf8("\uFFFDevil\uFFFDxxx"))) << name.toStdString();
  EXPECT_EQ(state().value("player").toString(), name);
}

TEST_F(SeveralPlayersTest, APlayerTogglingAThousandTimesASecondIsFollowedAFewTimesAtMost) {
  QProcess& bridge = startBridge();
  startTestPlayer({"calm", "plays"});
  ASSERT_TRUE(shows("calm", true));
  QProcess& toggler = startTestPlayer({"toggler", "toggle", "3", "1000"});
  // Every change of the one followed (each plays a track of its own name),
  // as often as the state can be read.
  int changes = 0;
  QString followed = state().value("title").toString();
  const bool over = waitFor(
      [&] {
        const QString now = state().value("title").toString();
        if (!now.isEmpty() && now != followed) ++changes;
        if (!now.isEmpty()) followed = now;
        toggler.waitForReadyRead(1);
        return toggler.readAllStandardOutput().contains("done");
      },
      60s);
  EXPECT_TRUE(over);
  std::cout << changes << " changes of the player followed in 3 s of toggling" << std::endl;
  EXPECT_LE(changes, 2 * 3 + 2);
  EXPECT_EQ(bridge.state(), QProcess::Running);

  // Chosen, the calm one stays through a second round.
  open("vesk://choosePlayer?id=calm");
  ASSERT_TRUE(waitFor([&] { return state().value("player") == QJsonValue("Player calm"); }));
  QProcess& again = startTestPlayer({"toggler2", "toggle", "2", "1000"});
  int elsewhere = 0;
  EXPECT_TRUE(waitFor(
      [&] {
        if (state().value("title") != QJsonValue("calm")) ++elsewhere;
        again.waitForReadyRead(1);
        return again.readAllStandardOutput().contains("done");
      },
      60s));
  EXPECT_EQ(elsewhere, 0);
}

}  // namespace
