#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/LookSetting.h"

namespace host {

// The narrowest widget, in points, whose controls and time labels fit: the
// button row stands in the track lines' column, which begins 136 points in
// (32 to the elapsed time, 2 more to the artwork, its 86, a gap of 16) and
// ends 30 before the right edge, and is 27 + 15 + 16 + 15 + 27 = 100 wide.
// The time row needs less (63 points of margins and gaps and two hour-long
// times, about 200 in all).
inline constexpr double kNarrowestWidth = 136.0 + 100.0 + 30.0;

// What vesk-today was asked to do by its command line.
struct HostOptions {
  enum class Action { Run, Help, Version, Autostart };
  Action action = Action::Run;
  double width = 320.0;                         // points
  std::optional<std::string> snapshotPath;      // headless: the PNG to write
  bool describe = false;                        // headless: print the view tree
  double after = 1.5;                           // headless: seconds before the frame
  double scale = 1.0;                           // headless: device pixels per point
  std::optional<std::string> describeFilePath;  // windowed: written on SIGUSR1
  bool above = false;                           // windowed: over other windows, not below
  bool autostart = false;                       // Action::Autostart: on or off
  std::set<std::string> given;                  // the options on the command line, by name
  std::optional<LookChoice> appearance;         // none: the look kept, else dark

  // --snapshot and --describe run without a window.
  bool headless() const { return snapshotPath.has_value() || describe; }
};

// The options, or one line saying what is wrong with them.
struct ParsedHostOptions {
  std::optional<HostOptions> options;
  std::string error;
};

ParsedHostOptions parseHostOptions(const std::vector<std::string>& arguments);

// The usage text, ending in a newline.
std::string hostUsageText();

}  // namespace host
