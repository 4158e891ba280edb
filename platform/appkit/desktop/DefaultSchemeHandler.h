#pragma once

#include <optional>
#include <string>

namespace appkit {

// The application the desktop hands a URL scheme's URLs to, as GIO finds its
// x-scheme-handler association at the call.
struct SchemeHandler {
  std::string desktopId;   // its desktop entry's name, "vesk-mpris.desktop"
  std::string executable;  // the program its Exec line runs
};

// None when nothing handles `scheme` (or GIO cannot be loaded). Loads GIO on
// first use, as the launcher does.
std::optional<SchemeHandler> defaultSchemeHandler(const std::string& scheme);

}  // namespace appkit
