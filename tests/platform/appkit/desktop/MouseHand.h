#pragma once

#include <memory>

#include <QGuiApplication>
#include <QMouseEvent>

#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

// Presses, drags and releases the left button at points of a window's
// content (points, y down), as a user's hand does: through the desktop's
// window while the window is shown, so Qt's events take the whole way in;
// otherwise straight into the window's routing, as one delivery each.
class MouseHand {
 public:
  explicit MouseHand(std::shared_ptr<appkit::Window> window) : window_(std::move(window)) {}

  void press(foundation::Point at) {
    send(QEvent::MouseButtonPress, appkit::Event::Type::MouseDown, at, Qt::LeftButton,
         Qt::LeftButton);
    at_ = at;
  }
  void dragTo(foundation::Point at) {
    send(QEvent::MouseMove, appkit::Event::Type::MouseDragged, at, Qt::NoButton, Qt::LeftButton);
    at_ = at;
  }
  void release() {
    send(QEvent::MouseButtonRelease, appkit::Event::Type::MouseUp, at_, Qt::LeftButton,
         Qt::NoButton);
  }
  void click(foundation::Point at) {
    press(at);
    release();
  }

 private:
  void send(QEvent::Type qtType, appkit::Event::Type type, foundation::Point at,
            Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF local(at.x, at.y);
    if (auto* surface = window_->surface(); surface && surface->isVisible()) {
      QMouseEvent event(qtType, local, surface->mapToGlobal(local), button, buttons,
                        Qt::NoModifier);
      event.setTimestamp(++timestamp_);
      QGuiApplication::sendEvent(surface, &event);
      return;
    }
    foundation::RunLoop::deliver([&] {
      window_->sendEvent(appkit::Event{type, at, static_cast<double>(++timestamp_) / 1000.0});
    });
  }

  std::shared_ptr<appkit::Window> window_;
  foundation::Point at_;
  quint64 timestamp_ = 0;
};

}  // namespace appkit
