#pragma once

#include <optional>
#include <string>

namespace host {

// Why a desktop entry that the session can use cannot name the program at
// `path`, in words; none when it can. It must be an absolute path of UTF-8
// text, with no control character and no %, which GLib refuses in Exec.
std::optional<std::string> unnamableProgramPath(const std::string& path);

// A program's path as one argument of a desktop entry's Exec key: as it is
// unless it holds a character the desktop-entry rules reserve, else in
// double quotes with ", `, $ and \ escaped, and then escaped once more as the
// key's string value (\ doubled). Tools that split Exec naively (Debian 12's
// xdg-open) run a path without quotes only, so quotes go only where they
// must. None for a path that unnamableProgramPath refuses.
std::optional<std::string> execArgument(const std::string& path);

// A path as the value of a string key such as TryExec: \ doubled, the rest
// as it is. None for what execArgument refuses too.
std::optional<std::string> pathValue(const std::string& path);

}  // namespace host
