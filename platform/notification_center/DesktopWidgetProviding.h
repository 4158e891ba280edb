#pragma once

#include <string>
#include <vector>

#include "platform/appkit/desktop/MenuItem.h"

namespace notification_center {

// What a desktop host asks of a widget beyond the Today view's protocol; a
// widget's controller adopts it when it has something to add.
class DesktopWidgetProviding {
 public:
  virtual ~DesktopWidgetProviding() = default;

  // The widget's own items, shown first in the host's menu; asked each time
  // the menu opens.
  virtual std::vector<appkit::MenuItem> widgetMenuItems() = 0;
  // What a screen reader is told of the host's window beside its name;
  // empty for nothing.
  virtual std::string widgetAccessibilityDescription() = 0;
};

}  // namespace notification_center
