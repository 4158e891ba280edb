// A command that no player can take is told where a desktop user looks: the
// handler that cannot deliver it posts a desktop notification, here to a
// real notification daemon (dunst) on the test's own X server and session
// bus, and still says it on standard error with its exit status.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "TodayFixture.h"
#include "tests/platform/appkit/desktop/VirtualDisplay.h"

using appkit::VirtualDisplay;
using e2e::TodayFixture;

namespace {

// A session bus that starts no service of the system's: a notification
// daemon runs only when the test starts one.
constexpr char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

struct Notice {
  QString appName, summary, body;
  bool operator==(const Notice&) const = default;
};

void PrintTo(const Notice& notice, std::ostream* out) {
  *out << notice.appName.toStdString() << " | " << notice.summary.toStdString() << " | "
       << notice.body.toStdString();
}

class NotificationTest : public TodayFixture {
 protected:
  void SetUp() override {
    TodayFixture::SetUp();
    ASSERT_TRUE(display.running()) << "Xvfb and xauth (scripts/packages.txt) must be installed";
    QFile config(scratch.filePath("bus.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QString(kBusConfig).arg(scratch.filePath("bus")).toUtf8());
    config.close();
    bus.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork"});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(scratch.filePath("bus")); }));
  }

  void TearDown() override {
    for (QProcess* process : {&daemon, &bus}) {
      process->terminate();
      if (!process->waitForFinished(3000)) process->kill();
      process->waitForFinished(3000);
    }
    TodayFixture::TearDown();
  }

  QProcessEnvironment environment() const override {
    auto env = display.environment();
    env.insert("XDG_RUNTIME_DIR", runtime());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + scratch.filePath("bus"));
    env.insert("HOME", scratch.path());
    env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
    return env;
  }

  // dunst, with none of the machine's settings, until it answers on the bus.
  void startDaemon() {
    daemon.setProcessEnvironment(environment());
    daemon.setStandardErrorFile(QProcess::nullDevice());
    daemon.start("dunst", {});
    ASSERT_TRUE(daemon.waitForStarted(5000)) << "dunst (scripts/packages.txt) must be installed";
    ASSERT_TRUE(waitFor(
        [&] {
          return dunstctl({"count", "displayed"}).exitCode == 0;
        },
        std::chrono::seconds(10)));
  }

  Run dunstctl(const QStringList& arguments) const {
    return runProgram("dunstctl", arguments, environment(), 10000);
  }

  // Every notification the daemon got, oldest first.
  std::vector<Notice> notices() const {
    dunstctl({"close-all"});
    std::vector<Notice> got;
    const QJsonObject history =
        QJsonDocument::fromJson(dunstctl({"history"}).out.toUtf8()).object();
    const QJsonArray list = history["data"].toArray().first().toArray();
    for (const QJsonValue& entry : list) {
      const QJsonObject n = entry.toObject();
      got.push_back({n["appname"]["data"].toString(), n["summary"]["data"].toString(),
                     n["body"]["data"].toString()});
    }
    std::reverse(got.begin(), got.end());  // the history lists the newest first
    return got;
  }

  Run handle(const char* program, const QString& url) const {
    return runProgram(program, {url}, environment(), 20000);
  }

  VirtualDisplay display;
  QProcess bus;
  QProcess daemon;
};

TEST_F(NotificationTest, ACommandNoPlayerTakesIsToldOncePerReason) {
  startDaemon();
  // No bridge runs: the same reason three times, for two commands.
  for (const char* url : {"vesk://next", "vesk://next", "vesk://togglePlay"}) {
    const Run handled = handle(VESK_MPRIS_PROGRAM, url);
    EXPECT_EQ(handled.exitCode, 1) << url;
    EXPECT_EQ(handled.err, "vesk-mpris: no vesk-mpris runs to take the command\n") << url;
  }
  // The running player refuses a seek past the track: another reason.
  startPlayer();
  const Run refused = handle(VESK_PLAYER_PROGRAM, "vesk://seek?2");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "vesk-player: seek position \"2\" is outside 0 to 1\n");

  const std::vector<Notice> expected = {
      {"vesk-mpris", "\u201cNext\u201d was not carried out",
       "No vesk-mpris runs to take the command"},
      {"vesk-player", "The seek was not carried out", "Seek position \"2\" is outside 0 to 1"},
  };
  std::vector<Notice> got;
  EXPECT_TRUE(waitFor([&] { return (got = notices()).size() >= expected.size(); }));
  EXPECT_EQ(got, expected);
}

TEST_F(NotificationTest, WithNoNotificationServiceStandardErrorAloneSaysIt) {
  // The bus runs, but nothing on it shows notifications; then no bus at all.
  for (const bool withBus : {true, false}) {
    auto env = environment();
    if (!withBus) env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + scratch.filePath("none"));
    const Run handled = runProgram(VESK_MPRIS_PROGRAM, {"vesk://previous"}, env, 20000);
    EXPECT_EQ(handled.exitCode, 1) << withBus;
    EXPECT_EQ(handled.err.toStdString(), "vesk-mpris: no vesk-mpris runs to take the command\n")
        << withBus;
  }
}

}  // namespace
