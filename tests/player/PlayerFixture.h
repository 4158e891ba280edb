#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/FileDescriptor.h"

namespace player {

// A private runtime directory for the real vesk-player, and the players
// started in it, each stopped (by its process id) when the test ends.
class PlayerFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    ASSERT_TRUE(QFile::setPermissions(runtime_.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }

  void TearDown() override {
    for (auto& player : players_) stop(*player);
    // A player some handler started, left by a test that failed half-way.
    if (const auto pid = serverProcess()) {
      ::kill(*pid, SIGTERM);
      waitFor([&] { return !serverProcess(); });
      ::waitpid(*pid, nullptr, WNOHANG);
    }
  }

  QString runtime() const { return runtime_.path(); }
  QString container() const {
    return runtime() + "/group-containers/" + QStringLiteral(VESK_APP_GROUP);
  }
  QString file(const char* name) const { return container() + "/" + name; }
  QString socketPath() const { return runtime() + "/vesk-player.socket"; }

  virtual QProcessEnvironment environment() const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime());
    return env;
  }

  // Starts vesk-player and waits until it answers on its socket.
  QProcess& startPlayer(const QStringList& arguments = {}) {
    players_.push_back(std::make_unique<QProcess>());
    QProcess& player = *players_.back();
    player.setProcessEnvironment(environment());
    player.start(VESK_PLAYER_PROGRAM, arguments);
    EXPECT_TRUE(player.waitForStarted());
    EXPECT_TRUE(waitFor([&] { return serverProcess().has_value(); }))
        << player.readAllStandardError().toStdString();
    return player;
  }

  static void stop(QProcess& player) {
    if (player.state() == QProcess::NotRunning) return;
    player.terminate();
    if (!player.waitForFinished(5000)) {
      player.kill();
      player.waitForFinished(5000);
    }
  }

  // Runs vesk-player to its end: exit code, standard output and error.
  struct Run {
    int exitCode;
    QString out;
    QString err;
  };
  Run run(const QStringList& arguments, std::optional<QProcessEnvironment> env = {}) const {
    return runProgram(VESK_PLAYER_PROGRAM, arguments, env ? *env : environment(), 10000);
  }
  // Runs `program` to its end, or kills it after `timeoutMs`.
  static Run runProgram(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& env, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    EXPECT_TRUE(finished) << arguments.join(' ').toStdString();
    if (!finished) {
      process.kill();
      process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  // The process answering at the player's socket, as the kernel knows it.
  std::optional<pid_t> serverProcess() const {
    const foundation::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = socketPath().toLocal8Bit();
    std::copy(path.begin(), path.end(), address.sun_path);
    std::optional<pid_t> pid;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      ucred credentials{};
      socklen_t length = sizeof credentials;
      if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0) {
        pid = credentials.pid;
      }
    }
    return pid;
  }

  QByteArray bytes(const char* name) const {
    QFile in(file(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  // The current state record; an empty object when there is none.
  QJsonObject state() const { return QJsonDocument::fromJson(bytes("playbackstate.dat")).object(); }

  std::optional<struct stat> status(const char* name) const {
    struct stat info {};
    if (::lstat(file(name).toLocal8Bit().constData(), &info) != 0) return std::nullopt;
    return info;
  }

  static bool waitFor(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    QDeadlineTimer deadline(timeout);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QThread::msleep(10);
    }
    return true;
  }

 private:
  QTemporaryDir runtime_;
  std::vector<std::unique_ptr<QProcess>> players_;
};

}  // namespace player
