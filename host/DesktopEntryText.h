#pragma once

#include <optional>
#include <string>

namespace host {

// A program's path as one argument of a desktop entry's Exec key: as it is
// unless it holds a character the desktop-entry rules reserve, else in
// double quotes with ", `, $ and \ escaped, and then escaped once more as the
// key's string value (\ doubled), with % doubled for the field codes. Tools
// that split Exec naively (Debian 12's xdg-open) run a path without quotes
// only, so quotes go only where they must. None for a path holding a control
// character, which an entry cannot carry.
std::optional<std::string> execArgument(const std::string& path);

// A path as the value of a string key such as TryExec: \ doubled, the rest
// as it is. None for what execArgument refuses too.
std::optional<std::string> pathValue(const std::string& path);

}  // namespace host
