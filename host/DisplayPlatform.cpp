/*
 * Picks xcb or leaves the choice open, from environment variables read through the caller's
 * function.
 */
#include "host/DisplayPlatform.h"

#include <string_view>

namespace host {

std::optional<std::string> preferredPlatform(
    const std::function<const char*(const char*)>& variable) {
  const auto set = [&](const char* name) {
    const char* value = variable(name);
    return value && *value;
  };
  if (set("QT_QPA_PLATFORM")) return std::nullopt;
  const char* session = variable("XDG_SESSION_TYPE");
  // Either sign of Wayland is enough, as one may be set without the other.
  const bool wayland =
      set("WAYLAND_DISPLAY") || (session && std::string_view(session) == "wayland");
  if (wayland && set("DISPLAY")) return "xcb";
  return std::nullopt;
}

}  // namespace host
