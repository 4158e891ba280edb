#pragma once

#include <string>

#include <QJsonObject>

namespace notification_center {

// The JSON object in a small file of the extension's bundle. Throws
// std::runtime_error naming the file (as "<kind> <path>") when it cannot be
// read or holds no JSON object.
QJsonObject readJSONObjectFile(const std::string& path, const std::string& kind);

}  // namespace notification_center
