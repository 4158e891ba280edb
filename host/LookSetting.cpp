/*
 * Translates looks to and from their names and keeps the chosen one in a small JSON file. The same
 * names serve the command line and the file, so renaming one makes load() ignore a choice stored
 * earlier.
 */
#include "host/LookSetting.h"

#include <QJsonObject>

#include "host/ConfigObject.h"

namespace host {

namespace {
constexpr char kKey[] = "appearance";
}  // namespace

std::optional<LookChoice> lookChoiceNamed(std::string_view name) {
  if (name == "dark") return LookChoice::Dark;
  if (name == "light") return LookChoice::Light;
  if (name == "auto") return LookChoice::Auto;
  return std::nullopt;
}

std::string_view lookChoiceName(LookChoice choice) {
  switch (choice) {
    case LookChoice::Dark:
      return "dark";
    case LookChoice::Light:
      return "light";
    case LookChoice::Auto:
      break;
  }
  return "auto";
}

std::string LookSetting::defaultPath() {
  return configFilePath("appearance.json");
}

std::optional<LookChoice> LookSetting::load() const {
  const auto setting = readConfigObject(path_);
  if (!setting) return std::nullopt;
  const QJsonValue value = setting->value(kKey);
  if (!value.isString()) return std::nullopt;
  // A string that names no look gives none, just like a missing member.
  return lookChoiceNamed(value.toString().toStdString());
}

bool LookSetting::save(LookChoice choice) const {
  const std::string_view name = lookChoiceName(choice);
  // Writes a new object with this one member, unlike HostSettings, which merges into the old one.
  return writeConfigObject(path_, {{kKey, QString::fromUtf8(name.data(), qsizetype(name.size()))}});
}

}  // namespace host
