#include "host/ConfigObject.h"

#include <QDir>
#include <QJsonDocument>

#include "host/FileReplacement.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/URL.h"

namespace host {

namespace {
constexpr std::size_t kLargestFile = 4096;
}  // namespace

std::optional<QJsonObject> readConfigObject(const std::string& path) {
  // Read as the player's files are: a FIFO planted here would block start-up
  // for good and a link to a device would be read without end.
  const auto bytes = foundation::FileManager::defaultManager().contentsOfURL(
      foundation::URL::fileURLWithPath(path), kLargestFile);
  if (!bytes) return std::nullopt;
  const std::string_view text = bytes->view();
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())));
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

bool writeConfigObject(const std::string& path, const QJsonObject& object) {
  return bool(replaceFile(path, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'));
}

std::string configFilePath(const std::string& name) {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + "/.config";
  return (config + "/vesk-today/" + QString::fromStdString(name)).toStdString();
}

}  // namespace host
