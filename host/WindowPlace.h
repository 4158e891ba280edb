#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Geometry.h"

namespace host {

// Where the user left the window, kept across runs in
// $XDG_CONFIG_HOME/vesk-today/place.json (~/.config when the variable is
// unset or not an absolute path) as {"x": X, "y": Y} in points.
class WindowPlace {
 public:
  // The place file that the environment names.
  static std::string defaultPath();

  explicit WindowPlace(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  // None when no place was kept or the file holds no sound one. Only a
  // regular file of the user's, not a link, of at most 4 KiB is read, and
  // never in a way that waits (a FIFO planted there is refused).
  std::optional<foundation::Point> load() const;
  // Replaces the file whole (a temporary beside it, renamed over it), so that
  // a crash leaves the old place or the new one and a link there is replaced,
  // not followed; false when it cannot be written.
  bool save(foundation::Point topLeft) const;

 private:
  std::string path_;
};

}  // namespace host
