// A player killed while it plays leaves a state that says it plays. The
// widget shows what the file says; the handler of the next command, finding
// no player to take it, rewrites that state as paused.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>

#include "TodayFixture.h"

using e2e::TodayFixture;

namespace {

class GonePlayerTest : public TodayFixture {
 protected:
  QProcessEnvironment environment() const override {
    auto env = TodayFixture::environment();
    // No notification reaches a desktop of the machine's.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime() + "/no-bus");
    return env;
  }

  // A player that plays, killed: its last state is left as it was.
  void killPlayingPlayer() {
    QProcess& player = startPlayer();
    ASSERT_TRUE(waitFor([&] { return state()["playing"].toBool(); }));
    ASSERT_EQ(::kill(pid_t(player.processId()), SIGKILL), 0);
    ASSERT_TRUE(player.waitForFinished(5000));
    ASSERT_TRUE(state()["playing"].toBool());
  }

  Run handle(const QString& program, const QString& url) const {
    return runProgram(program, {url}, environment(), 20000);
  }
};

TEST_F(GonePlayerTest, TheNextCommandsHandlerPausesWhatAKilledPlayerLeftPlaying) {
  killPlayingPlayer();
  const QString title = state()["title"].toString();
  EXPECT_TRUE(hidden(describe(), "playButton")) << "the widget shows what the file says";

  // The bridge's handler: nothing runs to take the command.
  const Run handled = handle(VESK_MPRIS_PROGRAM, "vesk://togglePlay");
  EXPECT_EQ(handled.exitCode, 1);
  EXPECT_EQ(handled.err, "vesk-mpris: no vesk-mpris runs to take the command\n");
  EXPECT_FALSE(state()["playing"].toBool());
  EXPECT_EQ(state()["title"].toString(), title) << "the rest of the record stays";
  const QJsonObject tree = describe();
  EXPECT_FALSE(hidden(tree, "playButton"));
  EXPECT_TRUE(hidden(tree, "pauseButton"));
  EXPECT_EQ(text(tree, "titleLabel"), title);
}

TEST_F(GonePlayerTest, TheReferenceHandlerPausesItWhenNoNewPlayerCanStart) {
  killPlayingPlayer();
  // Something that is no socket at the player's name: a new one stops at once.
  ASSERT_TRUE(QFile::remove(socketPath())) << "the killed player's socket";
  QFile blocker(socketPath());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const Run handled = run({"vesk://next"});
  EXPECT_EQ(handled.exitCode, 1);
  EXPECT_TRUE(handled.err.startsWith("vesk-player: the player it started has stopped"))
      << handled.err.toStdString();
  EXPECT_FALSE(state()["playing"].toBool());
  EXPECT_TRUE(state().contains("title"));
}

TEST_F(GonePlayerTest, AStateOfAPlayerThatLivesIsLeftAlone) {
  QProcess& player = startPlayer();
  ASSERT_TRUE(waitFor([&] { return state()["playing"].toBool(); }));
  // Stopped, it cannot answer, but it is no dead player.
  ASSERT_EQ(::kill(pid_t(player.processId()), SIGSTOP), 0);
  const QByteArray before = bytes("playbackstate.dat");
  const Run handled = handle(VESK_MPRIS_PROGRAM, "vesk://togglePlay");
  EXPECT_EQ(bytes("playbackstate.dat"), before);
  ASSERT_EQ(::kill(pid_t(player.processId()), SIGCONT), 0);
  EXPECT_EQ(handled.exitCode, 1);
}

}  // namespace
