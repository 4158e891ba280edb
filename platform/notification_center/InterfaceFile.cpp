/*
 * Builds a controller's root view from a JSON description. The fields are checked before the view
 * class is instantiated, so a malformed file fails without making a view. The finished view gets
 * its frame at the origin, in the size the file gives.
 */
#include "platform/notification_center/InterfaceFile.h"

#include <mutex>
#include <stdexcept>

#include <QJsonObject>

#include "platform/appkit/ClassRegistry.h"
#include "platform/notification_center/JSONFile.h"

namespace notification_center {

namespace {

// The registration runs once per process and must come before the class lookup; a class already
// registered as "View" is kept.
void registerPlainView() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = appkit::ViewClassRegistry::shared();
    if (!registry.hasClass("View")) registry.registerClass<appkit::View>("View");
  });
}

}  // namespace

InterfaceFile loadInterfaceFile(const std::string& path) {
  registerPlainView();
  const QJsonObject file = readJSONObjectFile(path, "interface file");
  auto fail = [&](const std::string& what) -> std::runtime_error {
    return std::runtime_error("interface file " + path + ": " + what);
  };
  const QJsonValue root = file.value("rootView");
  if (!root.isObject()) throw fail("\"rootView\" must be an object");
  const QJsonObject description = root.toObject();
  const QJsonValue className = description.value("class");
  if (!className.isString()) throw fail("\"rootView\" needs a \"class\" string");
  const QJsonValue width = description.value("width");
  const QJsonValue height = description.value("height");
  if (!width.isDouble() || width.toDouble() < 0) {
    throw fail("\"rootView\" needs a \"width\" of zero or more points");
  }
  // A missing height is accepted and becomes 0 below, but an explicit null is not undefined and is
  // rejected like a string or a negative number.
  if (!height.isUndefined() && (!height.isDouble() || height.toDouble() < 0)) {
    throw fail("\"height\" must be zero or more points");
  }

  auto view = appkit::ViewClassRegistry::shared().makeInstance(className.toString().toStdString());
  if (!view) throw fail("no view class is named \"" + className.toString().toStdString() + "\"");
  view->setFrame(appkit::Rect(0, 0, width.toDouble(), height.toDouble(0.0)));
  return InterfaceFile{std::move(view)};
}

}  // namespace notification_center
