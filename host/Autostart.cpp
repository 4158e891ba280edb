/*
 * Writes, removes and looks for one desktop entry at path_, the only state, which no method
 * changes. turnOnForThisProgram finds the running executable and hands its path to turnOn, which
 * escapes it, builds the whole entry in memory and has replaceFile put it in place. Turning on or
 * off reports its outcome to out or err and returns 0 or 1 as the exit status.
 */
#include "host/Autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "host/DesktopEntryText.h"
#include "host/FileReplacement.h"

namespace host {

std::string Autostart::defaultPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + "/.config";
  return (config + "/autostart/vesk-today.desktop").toStdString();
}

int Autostart::turnOn(const std::string& program, std::ostream& out, std::ostream& err) const {
  // The two keys escape differently: /opt/my app/vesk goes into Exec in double quotes, but into
  // TryExec as it is.
  const auto exec = execArgument(program);
  const auto tryExec = pathValue(program);
  if (!exec || !tryExec) {
    err << "vesk-today: cannot start at login from here: a desktop entry cannot name this "
           "program, as "
        << unnamableProgramPath(program).value_or("its path is odd")
        << "; install it under a plain path\n";
    return 1;
  }
  // TryExec: once the program is gone (the package removed) the autostart
  // rules have the session skip the entry, not fail at every login; GIO
  // refuses to load it. No busy cursor at login.
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Vesk Today\n"
      "GenericName=Now Playing\n"
      "Comment=Shows what the Vesk player plays, and controls it\n"
      "TryExec=" +
      *tryExec +
      "\n"
      "Exec=" +
      *exec +
      "\n"
      "Icon=vesk-today\n"
      "Terminal=false\n"
      "StartupNotify=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  // replaceFile also makes the autostart folder when it is missing, and fails if another user
  // could replace the entry there.
  if (const auto written = replaceFile(path_, QByteArray::fromStdString(entry), 0644); !written) {
    err << "vesk-today: cannot write " << path_ << ": " << written.error() << '\n';
    return 1;
  }
  out << "vesk-today: starts at login from now on (" << path_ << ")\n";
  return 0;
}

int Autostart::turnOff(std::ostream& out, std::ostream& err) const {
  if (::unlink(path_.c_str()) != 0) {
    // An entry that is already gone counts as success, so turning off twice returns 0 both times.
    if (errno == ENOENT) {
      out << "vesk-today: did not start at login; nothing to remove\n";
      return 0;
    }
    err << "vesk-today: cannot remove " << path_ << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  out << "vesk-today: no longer starts at login (removed " << path_ << ")\n";
  return 0;
}

}  // namespace host

namespace host {

int Autostart::turnOnForThisProgram(std::ostream& out, std::ostream& err) const {
  std::error_code error;
  // The kernel keeps this link to the running executable, so argv[0] and PATH play no part.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) {
    err << "vesk-today: cannot find this program's own path"
        << (error ? ": " + error.message() : std::string()) << '\n';
    return 1;
  }
  return turnOn(program.string(), out, err);
}

bool Autostart::isOn() const {
  struct stat info {};
  // lstat looks at the name itself, so a symbolic link there counts as off.
  return ::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace host
