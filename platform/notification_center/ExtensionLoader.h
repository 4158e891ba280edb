#pragma once

#include <memory>
#include <string>

#include "platform/notification_center/ViewController.h"

namespace notification_center {

// An extension's manifest says which controller class the host makes and
// which interface file its root view comes from, in JSON:
//
//   { "principalClass": "TodayViewController",
//     "interfaceFile": "TodayViewController.json" }
//
// A relative interface file path is taken from the manifest's folder.
struct ExtensionManifest {
  std::string principalClass;
  std::string interfaceFilePath;
};

// The manifest's file name in the resource directory.
inline constexpr const char* kExtensionManifestName = "extension.json";

// Throws std::runtime_error, naming the file and the fault.
ExtensionManifest readExtensionManifest(const std::string& path);

// The manifest in the program's resource directory (appkit::resourceDirectory).
std::string defaultExtensionManifestPath();

// Makes the principal controller by name through ViewControllerClassRegistry
// and gives it its interface file; the view loads when first asked for.
// Throws std::runtime_error when the manifest is unreadable, the class is not
// registered, or it does not provide a widget (WidgetProviding).
std::shared_ptr<ViewController> loadExtension(const std::string& manifestPath);

}  // namespace notification_center
