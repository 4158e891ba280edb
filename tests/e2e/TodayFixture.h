#pragma once

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include "PlayerFixture.h"

namespace e2e {

// The real player in a private runtime directory, and vesk-today run beside
// it as a user runs it.
class TodayFixture : public player::PlayerFixture {
 protected:
  // Runs vesk-today to its end.
  Run today(const QStringList& arguments) const {
    return runProgram(VESK_TODAY_PROGRAM, arguments, environment(), 20000);
  }

  // The view tree that `vesk-today --describe` prints, with the arguments.
  QJsonObject describe(const QStringList& arguments = {}) const {
    const Run run = today(QStringList{"--describe"} + arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return document.object();
  }

  // Hands a command to the running player as the desktop's handler does,
  // returning once the player has written the outcome.
  void command(const QString& url) const {
    const Run run = player::PlayerFixture::run({url});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  }

  // Runs xdotool against the test's display: whether it succeeded.
  bool xdotool(const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start("xdotool", arguments);
    return process.waitForFinished(5000) && process.exitCode() == 0;
  }

  // openbox with the system's own configuration and theme, as a desktop runs
  // it, in `windowManager`; returns once it manages the display (it names
  // itself on the root window).
  void startOpenbox(QProcess& windowManager) const {
    auto env = environment();
    env.insert("XDG_CONFIG_DIRS", "/etc/xdg");
    env.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    windowManager.setProcessEnvironment(env);
    windowManager.setStandardOutputFile(QProcess::nullDevice());
    windowManager.setStandardErrorFile(QProcess::nullDevice());
    windowManager.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(windowManager.waitForStarted(5000)) << "openbox (scripts/packages.txt) is missing";
    ASSERT_TRUE(waitFor([&] {
      const Run root =
          runProgram("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, environment(), 5000);
      return root.out.contains("window id");
    })) << "openbox did not take the display";
  }

  static QJsonObject view(const QJsonObject& tree, const char* name) {
    return tree["views"].toObject()[name].toObject();
  }
  static QRectF frame(const QJsonObject& tree, const char* name) {
    const QJsonArray f = view(tree, name)["frame"].toArray();
    return QRectF(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble());
  }
  static bool hidden(const QJsonObject& tree, const char* name) {
    return view(tree, name)["hidden"].toBool();
  }
  static QString text(const QJsonObject& tree, const char* name) {
    return view(tree, name)["string"].toString();
  }

  QTemporaryDir scratch;
};

}  // namespace e2e
