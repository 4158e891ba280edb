/*
 * Turns an extension's JSON manifest into a controller that is ready to load its view. The
 * manifest is read and checked first; then the controller is made by its class name, checked for
 * the widget interface and given its interface file path. No view is built here, so an interface
 * file with bad content shows up only when the view is first asked for.
 */
#include "platform/notification_center/ExtensionLoader.h"

#include <filesystem>
#include <stdexcept>

#include <QJsonObject>

#include "platform/appkit/images/ResourceDirectory.h"
#include "platform/notification_center/JSONFile.h"
#include "platform/notification_center/WidgetProviding.h"

namespace notification_center {

ExtensionManifest readExtensionManifest(const std::string& path) {
  const QJsonObject manifest = readJSONObjectFile(path, "extension manifest");
  auto text = [&](const char* key) {
    const QJsonValue value = manifest.value(key);
    if (!value.isString() || value.toString().isEmpty()) {
      throw std::runtime_error("extension manifest " + path + ": \"" + key +
                               "\" must be a non-empty string");
    }
    return value.toString().toStdString();
  };
  ExtensionManifest result{text("principalClass"), text("interfaceFile")};
  const std::filesystem::path interface(result.interfaceFilePath);
  if (interface.is_relative()) {
    // With a manifest at /ext/extension.json, "Today.json" becomes /ext/Today.json.
    result.interfaceFilePath = (std::filesystem::path(path).parent_path() / interface).string();
  }
  return result;
}

std::string defaultExtensionManifestPath() {
  return (std::filesystem::path(appkit::resourceDirectory()) / kExtensionManifestName).string();
}

std::shared_ptr<ViewController> loadExtension(const std::string& manifestPath) {
  const ExtensionManifest manifest = readExtensionManifest(manifestPath);
  auto controller = ViewControllerClassRegistry::shared().makeInstance(manifest.principalClass);
  if (!controller) {
    throw std::runtime_error("extension manifest " + manifestPath +
                             ": no controller class is named \"" + manifest.principalClass + "\"");
  }
  // WidgetProviding is no base of ViewController, so the cast has to search the object's actual
  // class at run time; it gives null when that class does not implement the interface.
  if (!dynamic_cast<WidgetProviding*>(controller.get())) {
    throw std::runtime_error("extension manifest " + manifestPath + ": \"" +
                             manifest.principalClass + "\" provides no widget");
  }
  controller->setInterfaceFilePath(manifest.interfaceFilePath);
  return controller;
}

}  // namespace notification_center
