#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

// Makes a locale whose decimal separator is a comma (de_DE.UTF-8) the
// process locale. Where the system has none installed, it is compiled with
// localedef (the locales package that scripts/setup installs) into a
// temporary folder. False when neither works.
inline bool switchToDecimalCommaLocale() {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
  const auto dir = std::filesystem::temp_directory_path() / "vesk-locales";
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "de_DE.UTF-8").string();
  if (!std::filesystem::exists(target)) {
    const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
  }
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// Puts the locale that was in force back when it goes out of scope.
class RestoreLocale {
 public:
  RestoreLocale() : name_(std::setlocale(LC_ALL, nullptr)) {}
  ~RestoreLocale() { std::setlocale(LC_ALL, name_.c_str()); }
  RestoreLocale(const RestoreLocale&) = delete;
  RestoreLocale& operator=(const RestoreLocale&) = delete;

 private:
  std::string name_;
};

}  // namespace test_support
