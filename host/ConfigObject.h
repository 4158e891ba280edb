#pragma once

#include <optional>
#include <string>

#include <QJsonObject>

namespace host {

// A small JSON object the host keeps in its config folder (the window's
// place, the menu's settings). Only a regular file of the user's, not a
// link, of at most 4 KiB is read, and never in a way that waits (a FIFO
// planted there is refused); none for anything else or no JSON object.
std::optional<QJsonObject> readConfigObject(const std::string& path);
// Replaces the file whole (a temporary beside it, renamed over it), making
// the folders on the way; false when it cannot be written.
bool writeConfigObject(const std::string& path, const QJsonObject& object);

// The file of that name in $XDG_CONFIG_HOME/vesk-today (~/.config when the
// variable is unset or not an absolute path).
std::string configFilePath(const std::string& name);

}  // namespace host
