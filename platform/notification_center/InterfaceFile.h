#pragma once

#include <memory>
#include <string>

#include "platform/appkit/View.h"

namespace notification_center {

// An interface file describes a controller's root view in JSON:
//
//   { "rootView": { "class": "View", "width": 320 } }
//
// "class" names a class of appkit::ViewClassRegistry ("View" is always
// known); "width" and the optional "height" are its initial size in points.
struct InterfaceFile {
  std::shared_ptr<appkit::View> rootView;
};

// Throws std::runtime_error, naming the file and the fault, when the file
// cannot be read, is no such description, or names an unknown class.
InterfaceFile loadInterfaceFile(const std::string& path);

}  // namespace notification_center
