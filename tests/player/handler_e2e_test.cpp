// Command URLs opened as the widget opens them, through the desktop's default
// handler of x-scheme-handler/vesk, reach vesk-player by its own desktop entry.
//
// GIO reads the XDG directories once per process, so the URLs are opened by a
// fresh copy of this test binary whose environment names a private XDG tree in
// which the build's vesk-player.desktop is the handler; this side starts and
// stops the players and reads what they wrote.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>

#include "PlayerFixture.h"
#include "platform/appkit/desktop/SchemeHandlerLauncher.h"
#include "platform/appkit/desktop/Workspace.h"
#include "platform/foundation/URL.h"
#include "tests/player/HandlerHome.h"

using player::HandlerHome;
using player::PlayerFixture;

namespace {

// Set in the copy that opens the URLs: the URLs, one to a line.
constexpr char kURLsVariable[] = "VESK_HANDLER_TEST_URLS";

class HandlerTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    ASSERT_TRUE(xdg_.install());
  }

  QProcessEnvironment environment() const override {
    auto env = PlayerFixture::environment();
    xdg_.addTo(env);
    return env;
  }

  // Opens the URLs in order through the desktop, and returns once every
  // handler has finished.
  void open(const QStringList& urls) {
    QProcess opener;
    auto env = environment();
    env.insert(kURLsVariable, urls.join('\n'));
    opener.setProcessEnvironment(env);
    opener.setProcessChannelMode(QProcess::MergedChannels);
    opener.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=HandlerOpener.OpensThroughTheDesktopsHandler"});
    ASSERT_TRUE(opener.waitForFinished(30000)) << "the opener did not finish";
    EXPECT_TRUE(opener.exitStatus() == QProcess::NormalExit && opener.exitCode() == 0)
        << opener.readAll().toStdString();
  }

 private:
  HandlerHome xdg_;
};

TEST_F(HandlerTest, CommandsReachTheRunningPlayerInOrder) {
  QProcess& player = startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  const auto pid = serverProcess();
  const timespec firstCover = status("playbackimage.dat")->st_mtim;

  open({"vesk://next"});
  EXPECT_TRUE(state()["title"].toString().startsWith("An Unreasonably Long Title"));
  EXPECT_EQ(state()["elapsed"].toString(), "0:00");
  const timespec nextCover = status("playbackimage.dat")->st_mtim;
  EXPECT_TRUE(nextCover.tv_sec > firstCover.tv_sec ||
              (nextCover.tv_sec == firstCover.tv_sec && nextCover.tv_nsec > firstCover.tv_nsec));

  open({"vesk://togglePlay"});
  EXPECT_FALSE(state()["playing"].toBool());
  open({"vesk://seek?0.500000"});
  EXPECT_EQ(state()["ratio"].toDouble(), 0.5);
  EXPECT_EQ(state()["elapsed"].toString(), "2:05");
  EXPECT_EQ(state()["remaining"].toString(), "-2:05");
  open({"vesk://previous"});
  EXPECT_EQ(state()["title"].toString(), "Morning Tram");
  EXPECT_EQ(state()["elapsed"].toString(), "0:00");
  EXPECT_FALSE(state()["playing"].toBool());

  // A burst arrives whole and in order: three steps on, then back to playing.
  open({"vesk://next", "vesk://next", "vesk://next", "vesk://togglePlay"});
  EXPECT_EQ(state()["title"].toString(), "Slow Tide");
  EXPECT_TRUE(state()["playing"].toBool());

  // A burst of 30 seeks, as a drag sends them: those that wait behind a busy
  // handler collapse, and the last one sent is where the player ends up.
  QStringList seeks;
  for (int step = 1; step <= 30; ++step) {
    seeks << "vesk://seek?" + QString::number(step / 100.0, 'f', 6);
  }
  open(seeks);
  // The track plays on from the last seek while the state is read back.
  EXPECT_GE(state()["ratio"].toDouble(), 0.3);
  EXPECT_LT(state()["ratio"].toDouble(), 0.31);
  EXPECT_EQ(state()["title"].toString(), "Slow Tide");
  EXPECT_EQ(serverProcess(), pid) << "another player answered";
  EXPECT_EQ(player.state(), QProcess::Running);
}

TEST_F(HandlerTest, MalformedURLsAreReportedByThePlayerAndChangeNothing) {
  QProcess& player = startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  open({"vesk://togglePlay"});
  ASSERT_TRUE(
      waitFor([&] { return bytes("playbackstate-last.dat") == bytes("playbackstate.dat"); }));
  const QByteArray record = bytes("playbackstate.dat");
  const ino_t file = status("playbackstate.dat")->st_ino;
  const ino_t cover = status("playbackimage.dat")->st_ino;

  // Kept apart: seeks queued back to back behind a busy handler collapse.
  open({"vesk://seek?nan", "vesk://rewind", "vesk://seek?2.000000", "vesk://next?now",
        "vesk://choosePlayer?id=mpv", "vesk://raise"});
  EXPECT_EQ(bytes("playbackstate.dat"), record);
  EXPECT_EQ(status("playbackstate.dat")->st_ino, file);
  EXPECT_EQ(status("playbackimage.dat")->st_ino, cover);

  stop(player);
  const QString reported = QString::fromUtf8(player.readAllStandardError());
  for (const char* report :
       {"unknown command \"rewind\"", "seek position \"nan\" is no decimal number",
        "seek position \"2.000000\" is outside 0 to 1", "next takes no argument",
        "unknown command \"choosePlayer\"", "unknown command \"raise\""}) {
    EXPECT_TRUE(reported.contains(QString("vesk-player: ") + report)) << report << " not in:\n"
                                                                      << reported.toStdString();
  }
  EXPECT_EQ(reported.count('\n'), 6) << reported.toStdString();
}

TEST_F(HandlerTest, ACommandStartsThePlayerWhenNoneRuns) {
  // The player the handler starts outlives the handler; it comes back to
  // this process, which stops it.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

  // A URL that is no command starts nothing.
  open({"vesk://rewind"});
  EXPECT_FALSE(serverProcess());
  EXPECT_FALSE(QFile::exists(container()));

  open({"vesk://togglePlay"});
  const auto pid = serverProcess();
  ASSERT_TRUE(pid) << "no player answers";
  EXPECT_EQ(state()["title"].toString(), "Morning Tram");
  // Play pressed in an idle widget: the player it starts plays.
  EXPECT_TRUE(state()["playing"].toBool()) << "the command did not reach the new player";
  // Its standard error was the handler's, whose reader has gone: a report
  // there must not end it.
  EXPECT_EQ(run({"vesk://rewind"}).exitCode, 1);
  EXPECT_EQ(serverProcess(), pid) << "the player did not survive its report";

  ASSERT_EQ(::kill(*pid, SIGTERM), 0);
  int status = -1;
  EXPECT_TRUE(waitFor([&] { return ::waitpid(*pid, &status, WNOHANG) == *pid; }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(QFile::exists(file("playbackstate.dat")));
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The opening side, run only inside the copy of the binary that open() starts.
TEST(HandlerOpener, OpensThroughTheDesktopsHandler) {
  const QString urls = qEnvironmentVariable(kURLsVariable);
  if (urls.isEmpty()) GTEST_SKIP() << "runs only in the process HandlerTest starts";
  for (const QString& text : urls.split('\n')) {
    const auto url = foundation::URL::URLWithString(text.toStdString());
    ASSERT_TRUE(url) << text.toStdString();
    EXPECT_TRUE(appkit::Workspace::sharedWorkspace()->openURLs(
        {*url}, std::nullopt, appkit::kWorkspaceLaunchWithoutActivation, nullptr, nullptr))
        << text.toStdString();
  }
  appkit::SchemeHandlerLauncher::sharedLauncher().waitUntilIdle();
}

}  // namespace
