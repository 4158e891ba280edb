/*
 * Reads and writes the window's top-left corner as a small JSON object, refusing on load what
 * cannot be a real position.
 */
#include "host/WindowPlace.h"

#include <cmath>
#include <cstdlib>

#include "host/ConfigObject.h"

namespace host {

namespace {
// Far beyond any desktop, yet clear of what a window system's int holds.
constexpr double kFarthest = 1e6;
}  // namespace

std::string WindowPlace::defaultPath() {
  return configFilePath("place.json");
}

std::optional<foundation::Point> WindowPlace::load() const {
  const auto place = readConfigObject(path_);
  if (!place) return std::nullopt;
  const QJsonValue x = place->value("x");
  const QJsonValue y = place->value("y");
  // A missing key fails here too, so a file with x alone gives no place.
  if (!x.isDouble() || !y.isDouble()) return std::nullopt;
  const foundation::Point point{x.toDouble(), y.toDouble()};
  if (std::abs(point.x) > kFarthest || std::abs(point.y) > kFarthest) return std::nullopt;
  return point;
}

bool WindowPlace::save(foundation::Point topLeft) const {
  // Whole points are kept: 10.6 becomes 11, and -2.5 becomes -3.
  return writeConfigObject(path_,
                           QJsonObject{{"x", std::round(topLeft.x)}, {"y", std::round(topLeft.y)}});
}

}  // namespace host
