#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace bridge {

// A private session bus, a private runtime directory and a private desktop
// (XDG directories in which the build's vesk-mpris.desktop handles vesk://),
// and the real programs started in them: vesk-mpris, mpv players and
// playerctl. Everything a test starts is stopped by its process id.
class BridgeFixture : public testing::Test {
 public:
  // One generated track: silent, `seconds` long, with these tags.
  struct Track {
    QString title;
    QString artist;
    QString album;
    int seconds = 30;
  };

 protected:
  void SetUp() override;
  void TearDown() override;

  QString runtime() const { return root_.path() + "/runtime"; }
  QString container() const {
    return runtime() + "/group-containers/" + QStringLiteral(VESK_APP_GROUP);
  }
  QString path(const QString& name) const { return root_.path() + "/" + name; }
  QProcessEnvironment environment() const;

  // Starts vesk-mpris and waits until it has written its first state.
  QProcess& startBridge(const QStringList& arguments = {});
  // Starts mpv, silent and with no window, on the tracks as a playlist, in a
  // folder of their own with `cover`, if given, as the folder's cover.jpg.
  QProcess& startMpv(const std::vector<Track>& tracks, const QByteArray& cover = {});
  // Starts the scripted player (ScriptedPlayer.h) and waits until it is on the bus.
  QProcess& startScriptedPlayer();
  // Hands the scripted player one line and waits until it has acted on it.
  static void say(QProcess& player, const QString& line);
  // Starts mpris_test_player.py (its own comment says what the arguments ask)
  // and waits until it owns its name.
  QProcess& startTestPlayer(const QStringList& arguments);
  // Waits until `process` has written `word` on its standard output.
  static bool awaitOutput(QProcess& process, const QByteArray& word,
                          std::chrono::milliseconds timeout);
  QProcess& startProcess(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& extra = {});

  // Runs a program to its end: its exit code and its output.
  struct Run {
    int exitCode;
    QString out;
    QString err;
  };
  Run run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;
  // What playerctl says of the player named NAME (`playerctl --player NAME`).
  QString playerctl(const QString& player, const QStringList& arguments) const;
  // Opens a URL as the widget does, through the desktop's default handler of
  // vesk://, and waits until the handler has finished.
  void open(const QString& url);

  QByteArray bytes(const char* name) const;
  // The current state record; an empty object when there is none.
  QJsonObject state() const;
  // Waits until the state shows `title`, playing or not.
  bool shows(const QString& title, bool playing) const;

  // Ends the private session bus, as a session that ends does.
  void stopBus() { stop(*bus_); }
  static void stop(QProcess& process);
  static bool waitFor(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  QTemporaryDir root_;
  QString busAddress_;
  std::unique_ptr<QProcess> bus_;
  std::vector<std::unique_ptr<QProcess>> processes_;  // stopped last first
  int folders_ = 0;
};

}  // namespace bridge
