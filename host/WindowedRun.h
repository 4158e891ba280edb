#pragma once

#include <iosfwd>
#include <string>

#include "host/HostOptions.h"

namespace host {

// Shows the widget in its window until the user closes it (Ctrl+Q, Escape,
// or the window manager), or SIGINT, SIGTERM or SIGHUP arrives. Needs a
// running QGuiApplication on a real display; returns the exit status.
int runWindowed(const HostOptions& options, const std::string& manifestPath, std::ostream& err);

}  // namespace host
