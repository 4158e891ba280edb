#include "host/WindowDrag.h"

#include <QMouseEvent>

#include "platform/appkit/controls/Control.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/foundation/RunLoop.h"

namespace host {

namespace {
// Less than this is a hand's tremble, not a drag. Small, since the window
// manager's move starts only here and the window lags by this much.
constexpr double kDragDistance = 4.0;
}  // namespace

bool WindowDrag::startsOnBackground(QPointF location) const {
  const auto content = window_->contentView();
  if (!content) return false;
  const auto hit = content->hitTest({location.x(), location.y()});
  return !dynamic_cast<appkit::Control*>(hit.get());
}

void WindowDrag::moveBy(QPointF moved) {
  foundation::RunLoop::deliver([&] {
    appkit::Rect frame = window_->frame();
    frame.origin = {startOrigin_.x + moved.x(), startOrigin_.y + moved.y()};
    window_->setFrame(frame);
  });
}

bool WindowDrag::eventFilter(QObject*, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  const auto* mouse = static_cast<QMouseEvent*>(event);
  auto* surface = window_->surface();
  switch (type) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton || !startsOnBackground(mouse->position())) return false;
      // The window manager is asked only once the pointer moves: asked at the
      // press, it may take the move over after a quick release and carry the
      // window along until the next click.
      state_ = State::Pressed;
      pressedAt_ = mouse->globalPosition();
      startOrigin_ = window_->frame().origin;
      return true;
    case QEvent::MouseMove: {
      if (state_ == State::Idle) return false;
      const QPointF moved = mouse->globalPosition() - pressedAt_;
      if (state_ == State::Pressed) {
        if (moved.manhattanLength() < kDragDistance) return true;
        // A window manager moves the window from where the pointer is now on
        // (moving it here first would skew where Qt says the pointer is).
        if (surface && surface->startMove(mouse->globalPosition())) {
          state_ = State::WithManager;
          return true;
        }
        state_ = State::FollowingHere;
      }
      if (state_ == State::FollowingHere) moveBy(moved);
      return true;
    }
    default:
      if (state_ == State::Idle || mouse->button() != Qt::LeftButton) return false;
      if (state_ == State::WithManager && surface) surface->endMove();
      state_ = State::Idle;
      return true;
  }
}

}  // namespace host
