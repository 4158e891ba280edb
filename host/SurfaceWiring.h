#pragma once

#include <memory>

#include "host/CloseKeys.h"
#include "host/WindowDrag.h"
#include "platform/appkit/desktop/Window.h"

namespace host {

class WidgetHost;

// What the shown window's surface tells the host while it lasts: shown, or
// shown again after being hidden or minimised, the widget appears (an update
// request), and hidden or minimised it disappears; Ctrl+Q and Escape close
// it (CloseKeys); a drag of its background moves it (WindowDrag).
class SurfaceWiring {
 public:
  // Tells the widget at once how the surface stands now.
  SurfaceWiring(const std::shared_ptr<appkit::Window>& window, WidgetHost& widgetHost);
  SurfaceWiring(const SurfaceWiring&) = delete;
  SurfaceWiring& operator=(const SurfaceWiring&) = delete;

 private:
  CloseKeys closeKeys_;
  WindowDrag drag_;
};

}  // namespace host
