#pragma once

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>

namespace e2e {

// A headless sway of a test's own: the wlroots headless backend, no input
// devices, software rendering, with or without Xwayland. sway refuses to run
// as root, so under root (as in CI) it runs, and so do its clients, as the
// unprivileged user "nobody" through setpriv, with a runtime directory and a
// home of that user's inside a private folder of the test's; otherwise as
// the user running the test. whyNot() says why it could not start.
class SwaySession {
 public:
  explicit SwaySession(bool xwayland) {
    if (QStandardPaths::findExecutable("sway").isEmpty() ||
        QStandardPaths::findExecutable("swaymsg").isEmpty()) {
      whyNot_ = "sway (scripts/packages.txt) is not installed";
      return;
    }
    if (xwayland && QStandardPaths::findExecutable("Xwayland").isEmpty()) {
      whyNot_ = "Xwayland (package xwayland, scripts/packages.txt) is not installed";
      return;
    }
    if (!folder_.isValid()) {
      whyNot_ = "no temporary folder";
      return;
    }
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || nobody->pw_uid == 0) {
        whyNot_ = "running as root, and there is no unprivileged user \"nobody\" to run sway as";
        return;
      }
      if (QStandardPaths::findExecutable("setpriv").isEmpty()) {
        whyNot_ = "running as root, and setpriv (util-linux) is missing to run sway as nobody";
        return;
      }
      user_ = {nobody->pw_uid, nobody->pw_gid};
      // Should even /tmp be closed to nobody, say so rather than fail.
      const QString closed = firstClosedFolderAbove(folder_.path());
      if (!closed.isEmpty()) {
        whyNot_ = "running as root, and nobody, who runs sway, cannot pass through " + closed +
                  " to the session's folder";
        return;
      }
    }
    for (const char* sub : {"runtime", "home"}) QDir(folder_.path()).mkpath(sub);
    ::chmod(QFile::encodeName(path("runtime")).constData(), 0700);
    QFile config(path("sway.config"));
    if (!config.open(QIODevice::WriteOnly)) {
      whyNot_ = "cannot write sway's configuration";
      return;
    }
    // sway's own environment, as its clients get it, once it runs.
    config.write(QString("xwayland %1\nexec env > '%2'\n")
                     .arg(xwayland ? "enable" : "disable", path("sway-env"))
                     .toUtf8());
    config.close();
    if (!handOver(folder_.path())) {
      whyNot_ = "cannot give the session's folder to the user sway runs as";
      return;
    }

    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH", "/usr/bin:/bin"));
    env.insert("HOME", path("home"));
    env.insert("XDG_RUNTIME_DIR", path("runtime"));
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    env.insert("WLR_RENDERER", "pixman");
    sway_.setProcessChannelMode(QProcess::MergedChannels);
    start(sway_, "sway", {"-c", path("sway.config")}, env);
    sway_.waitForStarted(5000);
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && !readEnvironment() && !sway_.waitForFinished(50)) {
    }
    if (!readEnvironment()) {
      sway_.waitForFinished(100);
      whyNot_ = "sway did not start: " + QString::fromUtf8(sway_.readAll()).right(4000);
    }
  }

  ~SwaySession() {
    if (sway_.state() == QProcess::NotRunning) return;
    ::kill(pid_t(sway_.processId()), SIGTERM);
    if (!sway_.waitForFinished(5000)) {
      sway_.kill();
      sway_.waitForFinished(5000);
    }
  }
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;

  const QString& whyNot() const { return whyNot_; }
  QString path(const QString& name) const { return folder_.filePath(name); }

  // What a client of the session runs with: its Wayland display, its IPC
  // socket and, with Xwayland, its X display; the runtime directory and
  // home of the session's user, and no session bus.
  QProcessEnvironment clientEnvironment() const {
    QProcessEnvironment env;
    for (const char* name :
         {"PATH", "HOME", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "SWAYSOCK", "DISPLAY"}) {
      if (swayEnvironment_.contains(name)) env.insert(name, swayEnvironment_.value(name));
    }
    env.insert("XDG_SESSION_TYPE", "wayland");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path("no-bus"));
    return env;
  }

  // Starts `program` as the session's user.
  void start(QProcess& process, const QString& program, const QStringList& arguments,
             const QProcessEnvironment& env) const {
    process.setProcessEnvironment(env);
    if (user_) {
      process.start("setpriv", QStringList{"--reuid=" + QString::number(user_->uid),
                                           "--regid=" + QString::number(user_->gid),
                                           "--clear-groups", "--", program} +
                                   arguments);
    } else {
      process.start(program, arguments);
    }
  }

  // Runs `program` as the session's user to its end: exit code, output, error.
  struct Run {
    int exitCode = -1;
    QString out;
    QString err;
  };
  Run run(const QString& program, const QStringList& arguments,
          std::optional<QProcessEnvironment> env = {}) const {
    QProcess process;
    start(process, program, arguments, env ? *env : clientEnvironment());
    Run done;
    if (!process.waitForFinished(20000)) {
      process.kill();
      process.waitForFinished(5000);
      return done;
    }
    done.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    done.out = QString::fromUtf8(process.readAllStandardOutput());
    done.err = QString::fromUtf8(process.readAllStandardError());
    return done;
  }

  // sway's tree of outputs, workspaces and windows.
  QJsonObject tree() const {
    return QJsonDocument::fromJson(run("swaymsg", {"-r", "-t", "get_tree"}).out.toUtf8()).object();
  }

  // The first window of the tree for which `matches` holds.
  static std::optional<QJsonObject> findWindow(
      const QJsonObject& node, const std::function<bool(const QJsonObject&)>& matches) {
    if (node.contains("pid") && matches(node)) return node;
    for (const char* children : {"nodes", "floating_nodes"}) {
      for (const auto& child : node[children].toArray()) {
        if (auto found = findWindow(child.toObject(), matches)) return found;
      }
    }
    return std::nullopt;
  }

  // Makes `path`, and everything below it, the session's user's.
  bool handOver(const QString& where) const {
    if (!user_) return true;
    return QProcess::execute("chown",
                             {"-R", QString("%1:%2").arg(user_->uid).arg(user_->gid), where}) == 0;
  }

 private:
  // The first folder above `path` that others may not pass through, if any.
  static QString firstClosedFolderAbove(const QString& path) {
    QDir folder(path);
    while (folder.cdUp()) {
      struct stat info {};
      if (::stat(QFile::encodeName(folder.path()).constData(), &info) != 0 ||
          (info.st_mode & S_IXOTH) == 0) {
        return folder.path();
      }
      if (folder.isRoot()) break;
    }
    return {};
  }

  struct User {
    uid_t uid;
    gid_t gid;
  };

  bool readEnvironment() {
    QFile in(path("sway-env"));
    if (!in.open(QIODevice::ReadOnly)) return false;
    QProcessEnvironment env;
    for (const QByteArray& line : in.readAll().split('\n')) {
      const int equals = line.indexOf('=');
      if (equals > 0) env.insert(QString::fromUtf8(line.left(equals)), line.mid(equals + 1));
    }
    if (!env.contains("WAYLAND_DISPLAY") || !env.contains("SWAYSOCK")) return false;
    swayEnvironment_ = env;
    return true;
  }

  // Run as root, the folder is handed to nobody, who must pass through the
  // folders above it: a private TMPDIR would keep them out, so it goes into
  // /tmp itself, which everyone may pass through.
  static QString folderTemplate() {
    return (::geteuid() == 0 ? QStringLiteral("/tmp") : QDir::tempPath()) + "/vesk-sway-XXXXXX";
  }

  QTemporaryDir folder_{folderTemplate()};
  std::optional<User> user_;
  QProcess sway_;
  QProcessEnvironment swayEnvironment_;
  QString whyNot_;
};

}  // namespace e2e
