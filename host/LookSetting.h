#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Which look the widget wears: its own dark one, the light one, or the
// desktop's preference.
enum class LookChoice { Dark, Light, Auto };

// "dark", "light" or "auto"; none for anything else.
std::optional<LookChoice> lookChoiceNamed(std::string_view name);
std::string_view lookChoiceName(LookChoice choice);

// The look the user chose, kept across runs beside the window's place, in
// $XDG_CONFIG_HOME/vesk-today/appearance.json as {"appearance": "light"}.
class LookSetting {
 public:
  // The file that the environment names.
  static std::string defaultPath();

  explicit LookSetting(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // None when nothing sound was kept; read as the place is (a regular file
  // of the user's, not a link, of at most 4 KiB, never waiting).
  std::optional<LookChoice> load() const;
  // Replaces the file whole; false when it cannot be written.
  bool save(LookChoice choice) const;

 private:
  std::string path_;
};

}  // namespace host
