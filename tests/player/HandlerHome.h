#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace player {

// A private XDG data and config home in which the build's vesk-player is the
// desktop's handler of vesk://, as `xdg-mime default` would make it, with
// nothing of the system's own applications and no session bus to reach.
class HandlerHome {
 public:
  static bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
  }

  ::testing::AssertionResult install() const {
    if (!dir_.isValid()) return ::testing::AssertionFailure() << "no temporary folder";
    for (const char* sub : {"data/applications", "config", "system-data", "system-config"}) {
      if (!QDir(path()).mkpath(sub)) return ::testing::AssertionFailure() << "cannot make " << sub;
    }
    QFile entry(VESK_PLAYER_DESKTOP_ENTRY);
    if (!entry.open(QIODevice::ReadOnly)) {
      return ::testing::AssertionFailure() << "cannot read " << VESK_PLAYER_DESKTOP_ENTRY;
    }
    if (!writeFile(path() + "/data/applications/vesk-player.desktop", entry.readAll()) ||
        !writeFile(path() + "/config/mimeapps.list",
                   "[Default Applications]\nx-scheme-handler/vesk=vesk-player.desktop\n")) {
      return ::testing::AssertionFailure() << "cannot write the handler's files";
    }
    return ::testing::AssertionSuccess();
  }

  void addTo(QProcessEnvironment& env) const {
    env.insert("XDG_DATA_HOME", path() + "/data");
    env.insert("XDG_CONFIG_HOME", path() + "/config");
    env.insert("XDG_DATA_DIRS", path() + "/system-data");
    env.insert("XDG_CONFIG_DIRS", path() + "/system-config");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path() + "/no-bus");
  }

  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

}  // namespace player
