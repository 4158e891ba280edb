#include "host/LookSetting.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>

#include "host/FileReplacement.h"
#include "host/WindowPlace.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/URL.h"

namespace host {

namespace {
constexpr std::size_t kLargestFile = 4096;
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
  return (std::filesystem::path(WindowPlace::defaultPath()).parent_path() / "appearance.json")
      .string();
}

std::optional<LookChoice> LookSetting::load() const {
  const auto bytes = foundation::FileManager::defaultManager().contentsOfURL(
      foundation::URL::fileURLWithPath(path_), kLargestFile);
  if (!bytes) return std::nullopt;
  const std::string_view text = bytes->view();
  const QJsonValue value =
      QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size()))).object().value(kKey);
  if (!value.isString()) return std::nullopt;
  return lookChoiceNamed(value.toString().toStdString());
}

bool LookSetting::save(LookChoice choice) const {
  const QJsonObject setting{{kKey, QString::fromUtf8(lookChoiceName(choice).data(),
                                                     qsizetype(lookChoiceName(choice).size()))}};
  return bool(replaceFile(path_, QJsonDocument(setting).toJson(QJsonDocument::Compact) + '\n'));
}

}  // namespace host
