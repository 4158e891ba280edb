/*
 * Reads and writes single booleans in a JSON settings file, going back to the file on each call
 * and caching nothing.
 */
#include "host/HostSettings.h"

#include "host/ConfigObject.h"

namespace host {

std::string HostSettings::defaultPath() {
  return configFilePath("settings.json");
}

std::optional<bool> HostSettings::boolValue(const char* key) const {
  const auto settings = readConfigObject(path_);
  if (!settings) return std::nullopt;
  const QJsonValue value = settings->value(key);
  if (!value.isBool()) return std::nullopt;
  return value.toBool();
}

bool HostSettings::setBoolValue(const char* key, bool value) const {
  // Starts from what the file holds, so other members survive; an unreadable file counts as empty.
  QJsonObject settings = readConfigObject(path_).value_or(QJsonObject());
  settings.insert(key, value);
  return writeConfigObject(path_, settings);
}

}  // namespace host
