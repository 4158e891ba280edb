/*
 * Keeps the content view as large as the window and linked back to it, and routes mouse events
 * through a target remembered from the press.
 */
#include "platform/appkit/Window.h"

namespace appkit {

Window::~Window() {
  if (contentView_) contentView_->window_.reset();
}

void Window::setContentView(const std::shared_ptr<View>& view) {
  if (view == contentView_) return;
  if (contentView_) contentView_->window_.reset();
  // Drags and the release after a press in the former content view must not reach it any more.
  mouseTarget_.reset();
  contentView_ = view;
  if (!contentView_) return;
  contentView_->removeFromSuperview();
  contentView_->window_ = weak_from_this();
  contentView_->setFrame(Rect(0, 0, frame_.width(), frame_.height()));
}

void Window::setFrame(const Rect& frame) {
  frame_ = frame;
  // Only the size carries over: a window frame of (100, 50, 300, 200) gives the content view (0,
  // 0, 300, 200).
  if (contentView_) contentView_->setFrame(Rect(0, 0, frame_.width(), frame_.height()));
}

void Window::sendEvent(const Event& event) {
  switch (event.type) {
    case Event::Type::MouseDown: {
      auto target = contentView_ ? contentView_->hitTest(event.locationInWindow) : nullptr;
      mouseTarget_ = target;
      if (target) target->mouseDown(event);
      break;
    }
    case Event::Type::MouseDragged:
      if (auto target = mouseTarget_.lock()) target->mouseDragged(event);
      break;
    case Event::Type::MouseUp:
      if (auto target = mouseTarget_.lock()) {
        // Cleared before the call, so the handler runs with the press already over.
        mouseTarget_.reset();
        target->mouseUp(event);
      }
      break;
  }
}

}  // namespace appkit
