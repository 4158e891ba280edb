#pragma once

#include <iosfwd>
#include <string>

#include "host/HostOptions.h"
#include "host/SingleInstance.h"

namespace host {

// Shows the widget in its window until the user closes it (Ctrl+Q, Escape,
// or the window manager), or SIGINT, SIGTERM or SIGHUP arrives. Needs a
// running QGuiApplication on a real display; returns the exit status. A
// later vesk-today that hands over to this one through `instance` (when
// given) brings the window to the front.
int runWindowed(const HostOptions& options, const std::string& manifestPath, std::ostream& err,
                SingleInstance* instance = nullptr);

}  // namespace host
