#pragma once

#include <functional>
#include <optional>
#include <string>

namespace host {

// Which of Qt's platforms a windowed run asks for, read from the
// environment through `variable` (null or empty for an unset one); none
// leaves the choice to Qt. In a Wayland session with an X server at hand
// (XWayland's DISPLAY) it is X11's: only there can the window ask to stay
// below, on every workspace and out of the taskbar. The user's own
// QT_QPA_PLATFORM always decides.
std::optional<std::string> preferredPlatform(
    const std::function<const char*(const char*)>& variable);

}  // namespace host
