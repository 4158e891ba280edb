#pragma once

#include <string>
#include <string_view>

namespace protocol {

// Tells the user why the command URL `url` was not carried out: on standard
// error as "<program>: <reason>", and, where the desktop shows
// notifications, in one (org.freedesktop.Notifications), at most once per
// reason in 10 s, since a desktop user never sees a handler's standard
// error. Returns `status`, the handler's exit status, unchanged.
int reportUndeliveredCommand(const std::string& program, std::string_view url,
                             const std::string& reason, int status);

}  // namespace protocol
