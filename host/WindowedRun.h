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
// given) has what it can of its options applied and the window asked to
// the front, and is told how that went (HandOverResponder).
int runWindowed(const HostOptions& options, const std::string& manifestPath, std::ostream& err,
                SingleInstance* instance = nullptr);

}  // namespace host
