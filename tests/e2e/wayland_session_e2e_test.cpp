// The widget in a Wayland session: a real sway on its headless backend, with
// and without Xwayland, read back through sway's own IPC (swaymsg), with the
// widget installed as a user installs it.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <memory>
#include <vector>

#include "SwaySession.h"

using e2e::SwaySession;

namespace {

struct Session {
  const char* name;
  bool xwayland;
  const char* platform;  // the user's QT_QPA_PLATFORM, or none
  const char* shell;     // what sway says the window is
};

class WaylandSessionTest : public testing::Test {
 protected:
  // The widget's component installed into the session's folder, so that the
  // session's user can run it wherever the build tree lies.
  static bool install(const SwaySession& session) {
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(VESK_CMAKE_COMMAND, {"--install", VESK_BUILD_DIR, "--component", "today",
                                       "--prefix", session.path("prefix")});
    return install.waitForFinished(60000) && install.exitCode() == 0 &&
           session.handOver(session.path("prefix"));
  }

  static QJsonObject read(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object()
                                        : QJsonObject();
  }

  static void stop(QProcess* process) {
    if (process->state() == QProcess::NotRunning) return;
    ::kill(pid_t(process->processId()), SIGTERM);
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
};

// Under sway the widget is a floating window of its own size, not a tile:
// through Xwayland by default where there is one, as a Wayland window where
// there is none or the user asks for one. A Wayland run leaves the place kept
// for X11 sessions as it was, and a second copy says what it could do there.
TEST_F(WaylandSessionTest, UnderSwayTheWidgetFloatsAtItsOwnSize) {
  const std::vector<Session> sessions = {
      {"with Xwayland", true, nullptr, "xwayland"},
      {"with Xwayland, the user asking for Wayland", true, "wayland", "xdg_shell"},
      {"without Xwayland", false, nullptr, "xdg_shell"},
  };
  for (const Session& each : sessions) {
    SCOPED_TRACE(each.name);
    SwaySession session(each.xwayland);
    if (!session.whyNot().isEmpty()) GTEST_SKIP() << session.whyNot().toStdString();
    ASSERT_TRUE(install(session));
    const QString program = session.path("prefix/bin/vesk-today");
    auto env = session.clientEnvironment();
    if (each.platform) env.insert("QT_QPA_PLATFORM", each.platform);
    const QByteArray x11Place = "{\"x\":380,\"y\":217}\n";
    const QString placeFile = session.path("home/.config/vesk-today/place.json");
    ASSERT_TRUE(QDir().mkpath(session.path("home/.config/vesk-today")));
    {
      QFile out(placeFile);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(x11Place) == x11Place.size());
    }
    ASSERT_TRUE(session.handOver(session.path("home")));

    const bool wayland = QString(each.shell) == "xdg_shell";
    QProcess widget;
    // Stopped however the case ends.
    const std::unique_ptr<QProcess, void (*)(QProcess*)> stopping(&widget, stop);
    widget.setProcessChannelMode(QProcess::SeparateChannels);
    const QString treeFile = session.path("tree.json");
    session.start(widget, program, {"--describe-file", treeFile}, env);
    ASSERT_TRUE(widget.waitForStarted(5000));
    // sway's window of the widget, and the widget's own size, until they agree.
    std::optional<QJsonObject> shown;
    QJsonObject own;
    const auto agree = [&] {
      shown = SwaySession::findWindow(session.tree(), [](const QJsonObject& node) {
        return node["app_id"].toString() == "vesk-today" ||
               node["window_properties"].toObject()["class"].toString() == "vesk-today";
      });
      // Asked only once the window shows: before setpriv has made way for
      // the widget, the signal would end it.
      if (!shown) return false;
      QFile::remove(treeFile);
      ::kill(pid_t(widget.processId()), SIGUSR1);
      QDeadlineTimer written(5000);
      while (!QFile::exists(treeFile) && !written.hasExpired()) QThread::msleep(20);
      own = read(treeFile);
      const QJsonObject rect = (*shown)["window_rect"].toObject();
      return (*shown)["type"] == "floating_con" && own.contains("height") &&
             rect["width"].toDouble() == own["width"].toDouble() &&
             rect["height"].toDouble() == own["height"].toDouble();
    };
    QDeadlineTimer deadline(20000);
    while (!agree() && !deadline.hasExpired() && widget.state() == QProcess::Running) {
      QThread::msleep(100);
    }
    ASSERT_TRUE(shown) << "no window of the widget in sway's tree; the widget said: "
                       << widget.readAllStandardError().toStdString();
    EXPECT_EQ((*shown)["shell"].toString(), each.shell);
    EXPECT_EQ((*shown)["type"].toString(), "floating_con") << "a tile, not floating";
    EXPECT_EQ((*shown)["window_rect"].toObject()["width"].toDouble(), 320);
    EXPECT_EQ((*shown)["window_rect"].toObject()["width"].toDouble(), own["width"].toDouble());
    EXPECT_EQ((*shown)["window_rect"].toObject()["height"].toDouble(), own["height"].toDouble());

    // A second copy, with an option the running one can apply and one it cannot here.
    const auto second = session.run(program, {"--width", "300", "--above"}, env);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    const QStringList said = second.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said[0].startsWith("vesk-today: the widget is open already; "));
    if (wayland) {
      EXPECT_TRUE(said[0].endsWith("; Wayland lets no program raise its own window"))
          << said[0].toStdString();
      EXPECT_EQ(said.mid(1), QStringList{"vesk-today: it is 300 points wide from now on"});
      EXPECT_EQ(second.err,
                "vesk-today: --above was ignored: Wayland lets no program keep its window above "
                "others\n");
    } else {
      // Xwayland's X server knows nothing of the compositor's own windows.
      EXPECT_TRUE(said[0].endsWith("; whether it is in front, the window system does not say"))
          << said[0].toStdString();
      EXPECT_EQ(said.mid(1), (QStringList{"vesk-today: it keeps above other windows from now on",
                                          "vesk-today: it is 300 points wide from now on"}));
      EXPECT_EQ(second.err, "");
    }
    QDeadlineTimer resized(20000);
    while (!(agree() && own["width"].toDouble() == 300) && !resized.hasExpired()) {
      QThread::msleep(100);
    }
    EXPECT_EQ(own["width"].toDouble(), 300);
    EXPECT_TRUE(shown && (*shown)["type"] == "floating_con");

    stop(&widget);
    if (wayland) {
      QFile in(placeFile);
      ASSERT_TRUE(in.open(QIODevice::ReadOnly));
      EXPECT_EQ(in.readAll(), x11Place) << "a Wayland run touched the place kept for X11";
    }
  }
}

}  // namespace
