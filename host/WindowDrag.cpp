#include "host/WindowDrag.h"

#include <QMouseEvent>

#include "platform/appkit/controls/Control.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/foundation/RunLoop.h"

namespace host {

bool WindowDrag::startsOnBackground(QPointF location) const {
  const auto content = window_->contentView();
  if (!content) return false;
  const auto hit = content->hitTest({location.x(), location.y()});
  return !dynamic_cast<appkit::Control*>(hit.get());
}

bool WindowDrag::eventFilter(QObject*, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  switch (type) {
    case QEvent::MouseButtonPress: {
      if (mouse->button() != Qt::LeftButton || !startsOnBackground(mouse->position())) return false;
      auto* surface = window_->surface();
      if (surface && surface->startSystemMove()) return true;
      dragging_ = true;
      pressedAt_ = mouse->globalPosition();
      startOrigin_ = window_->frame().origin;
      return true;
    }
    case QEvent::MouseMove: {
      if (!dragging_) return false;
      const QPointF moved = mouse->globalPosition() - pressedAt_;
      foundation::RunLoop::deliver([&] {
        appkit::Rect frame = window_->frame();
        frame.origin = {startOrigin_.x + moved.x(), startOrigin_.y + moved.y()};
        window_->setFrame(frame);
      });
      return true;
    }
    default:
      if (!dragging_ || mouse->button() != Qt::LeftButton) return false;
      dragging_ = false;
      return true;
  }
}

}  // namespace host
