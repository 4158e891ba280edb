#pragma once

#include <iosfwd>
#include <string>

#include "host/HostOptions.h"

namespace host {

// Runs the widget without a window for options.after seconds of real time,
// then writes the frame (--snapshot) and prints the view tree (--describe).
// Needs a running QGuiApplication; returns the process's exit status.
int runHeadless(const HostOptions& options, const std::string& manifestPath, std::ostream& out,
                std::ostream& err);

}  // namespace host
