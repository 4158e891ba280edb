#include "host/WindowPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>
#include <cstdlib>

namespace host {

namespace {
// Far beyond any desktop, yet clear of what a window system's int holds.
constexpr double kFarthest = 1e6;
constexpr qint64 kLargestFile = 4096;
}  // namespace

std::string WindowPlace::defaultPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + "/.config";
  return (config + "/vesk-today/place.json").toStdString();
}

std::optional<foundation::Point> WindowPlace::load() const {
  QFile file(QString::fromStdString(path_));
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFile) return std::nullopt;
  const QJsonObject place = QJsonDocument::fromJson(file.readAll()).object();
  const QJsonValue x = place.value("x");
  const QJsonValue y = place.value("y");
  if (!x.isDouble() || !y.isDouble()) return std::nullopt;
  const foundation::Point point{x.toDouble(), y.toDouble()};
  if (std::abs(point.x) > kFarthest || std::abs(point.y) > kFarthest) return std::nullopt;
  return point;
}

bool WindowPlace::save(foundation::Point topLeft) const {
  const QString path = QString::fromStdString(path_);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QJsonObject place{{"x", std::round(topLeft.x)}, {"y", std::round(topLeft.y)}};
  file.write(QJsonDocument(place).toJson(QJsonDocument::Compact) + '\n');
  return file.commit();
}

}  // namespace host
