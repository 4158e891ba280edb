#pragma once

#include <iosfwd>
#include <string>

namespace host {

// The XDG autostart entry that starts the widget at login:
// $XDG_CONFIG_HOME/autostart/vesk-today.desktop (~/.config when the variable
// is unset or not an absolute path).
class Autostart {
 public:
  static std::string defaultPath();

  explicit Autostart(std::string path) : path_(std::move(path)) {}

  // Writes the entry, naming `program` (an absolute path), or removes it;
  // says what it did, or what failed, in one line. Returns the exit status.
  int turnOn(const std::string& program, std::ostream& out, std::ostream& err) const;
  int turnOff(std::ostream& out, std::ostream& err) const;
  // turnOn for the program that runs now; 1 when the system cannot say
  // where it is.
  int turnOnForThisProgram(std::ostream& out, std::ostream& err) const;
  // Whether an entry is there (a regular file, not followed through a link).
  bool isOn() const;

 private:
  std::string path_;
};

}  // namespace host
