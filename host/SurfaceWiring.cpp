/*
 * Passes the surface's visibility on to the widget host as appear and disappear calls, and puts
 * two event filters on the surface, which must already exist.
 */
#include "host/SurfaceWiring.h"

#include <QWindow>

#include "host/WidgetHost.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/foundation/RunLoop.h"

namespace host {

SurfaceWiring::SurfaceWiring(const std::shared_ptr<appkit::Window>& window, WidgetHost& widgetHost)
    : closeKeys_(*window), drag_(window) {
  QWindow* surface = window->surface();
  const auto visibility = [&widgetHost](QWindow::Visibility state) {
    foundation::RunLoop::deliver([&] {
      if (state == QWindow::Hidden || state == QWindow::Minimized) {
        widgetHost.widgetDidDisappear();
      } else {
        widgetHost.widgetDidAppear();
      }
    });
  };
  QObject::connect(surface, &QWindow::visibilityChanged, visibility);
  // The signal reports changes only, so the present state is passed once by hand.
  visibility(surface->visibility());
  surface->installEventFilter(&closeKeys_);
  // Qt runs the filter installed last first, so drag_ sees events before closeKeys_.
  surface->installEventFilter(&drag_);
}

}  // namespace host
