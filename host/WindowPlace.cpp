#include "host/WindowPlace.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdlib>

#include "host/FileReplacement.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/URL.h"

namespace host {

namespace {
// Far beyond any desktop, yet clear of what a window system's int holds.
constexpr double kFarthest = 1e6;
constexpr std::size_t kLargestFile = 4096;

}  // namespace

std::string WindowPlace::defaultPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + "/.config";
  return (config + "/vesk-today/place.json").toStdString();
}

std::optional<foundation::Point> WindowPlace::load() const {
  // Read as the player's files are: a FIFO planted here would block start-up
  // for good and a link to a device would be read without end.
  const auto bytes = foundation::FileManager::defaultManager().contentsOfURL(
      foundation::URL::fileURLWithPath(path_), kLargestFile);
  if (!bytes) return std::nullopt;
  const std::string_view text = bytes->view();
  const QJsonObject place =
      QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size()))).object();
  const QJsonValue x = place.value("x");
  const QJsonValue y = place.value("y");
  if (!x.isDouble() || !y.isDouble()) return std::nullopt;
  const foundation::Point point{x.toDouble(), y.toDouble()};
  if (std::abs(point.x) > kFarthest || std::abs(point.y) > kFarthest) return std::nullopt;
  return point;
}

bool WindowPlace::save(foundation::Point topLeft) const {
  const QJsonObject place{{"x", std::round(topLeft.x)}, {"y", std::round(topLeft.y)}};
  return bool(replaceFile(path_, QJsonDocument(place).toJson(QJsonDocument::Compact) + '\n'));
}

}  // namespace host
