#pragma once

#include <optional>
#include <string>

namespace host {

// What the user chose in the widget's menu, kept across runs beside the
// window's place: $XDG_CONFIG_HOME/vesk-today/settings.json, an object such
// as {"keepAbove": true}. Read and written as the place is (ConfigObject);
// members it does not know are kept when it writes.
class HostSettings {
 public:
  static std::string defaultPath();

  explicit HostSettings(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // Whether the window stays above the others; none when it was never
  // chosen, or the file holds no boolean there.
  std::optional<bool> keepAbove() const { return boolValue(kKeepAbove); }
  // False when it cannot be written.
  bool setKeepAbove(bool above) const { return setBoolValue(kKeepAbove, above); }

 private:
  static constexpr char kKeepAbove[] = "keepAbove";
  std::optional<bool> boolValue(const char* key) const;
  bool setBoolValue(const char* key, bool value) const;

  std::string path_;
};

}  // namespace host
