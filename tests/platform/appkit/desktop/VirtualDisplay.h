#pragma once

#include <filesystem>
#include <random>
#include <string>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

namespace appkit {

// An X server of a test's own (Xvfb) on a display number that is free when
// it starts, with an access cookie in a private temporary folder, and
// `screens` screens of 640 by 480. It stops the server and removes the folder
// when it goes.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(int screens = 1) {
    const std::string pattern = (std::filesystem::temp_directory_path() / "vesk-x-XXXXXX").string();
    std::string buffer = pattern;
    if (!mkdtemp(buffer.data())) return;
    folder_ = buffer;
    authority_ = folder_ + "/Xauthority";
    const std::string cookie = randomCookie();
    for (int number = 90; number < 190 && !running(); ++number) {
      if (taken(number)) continue;
      const QString display = ":" + QString::number(number);
      if (QProcess::execute("xauth", {"-q", "-f", QString::fromStdString(authority_), "add",
                                      display, ".", QString::fromStdString(cookie)}) != 0) {
        return;
      }
      server_.setProgram("Xvfb");
      // With -displayfd the server writes its display number once it
      // listens: proof that the socket is this server's and not one that
      // won the number first.
      // -noreset: by default the server resets when its last client leaves,
      // and refuses connections for a moment while it does, so a program
      // started right after another has closed could not connect.
      QStringList arguments{display,     "-auth",   QString::fromStdString(authority_),
                            "-nolisten", "tcp",     "-displayfd",
                            "1",         "-noreset"};
      for (int screen = 0; screen < screens; ++screen) {
        arguments << "-screen" << QString::number(screen) << "640x480x24";
      }
      server_.setArguments(arguments);
      server_.setProcessChannelMode(QProcess::SeparateChannels);
      server_.setStandardErrorFile(QProcess::nullDevice());
      server_.start();
      if (!server_.waitForStarted(5000)) return;
      for (int waited = 0;
           waited < 100 && server_.state() == QProcess::Running && !server_.canReadLine();
           ++waited) {
        server_.waitForReadyRead(100);
      }
      if (server_.canReadLine() &&
          QString::fromUtf8(server_.readLine()).trimmed() == QString::number(number) &&
          answers(display)) {
        display_ = display.toStdString();
      }
      if (!running()) server_.waitForFinished(1000);
    }
  }

  ~VirtualDisplay() {
    if (server_.state() != QProcess::NotRunning) {
      server_.terminate();
      if (!server_.waitForFinished(3000)) {
        server_.kill();
        server_.waitForFinished(3000);
      }
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool running() const { return !display_.empty() && server_.state() == QProcess::Running; }
  const std::string& display() const { return display_; }

  // The environment of a program that is to use this display.
  QProcessEnvironment environment() const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display_));
    env.insert("XAUTHORITY", QString::fromStdString(authority_));
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
  }

 private:
  // The server names its display a moment before it serves clients: wait
  // until a client's request is answered.
  bool answers(const QString& display) const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XAUTHORITY", QString::fromStdString(authority_));
    for (int tries = 0; tries < 50 && server_.state() == QProcess::Running; ++tries) {
      QProcess probe;
      probe.setProcessEnvironment(env);
      probe.start("xwininfo", {"-root", "-display", display});
      if (probe.waitForFinished(2000) && probe.exitStatus() == QProcess::NormalExit &&
          probe.exitCode() == 0) {
        return true;
      }
      probe.kill();
      probe.waitForFinished(1000);
      QThread::msleep(100);
    }
    return false;
  }
  static bool taken(int number) {
    return std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number));
  }
  static std::string randomCookie() {
    std::random_device random;
    std::string hex;
    for (int i = 0; i < 16; ++i) {
      const unsigned byte = random() & 0xff;
      const char* digits = "0123456789abcdef";
      hex += digits[byte >> 4];
      hex += digits[byte & 0xf];
    }
    return hex;
  }

  std::string folder_;
  std::string authority_;
  std::string display_;
  QProcess server_;
};

}  // namespace appkit
