#pragma once

#include <memory>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/Event.h"
#include "platform/appkit/View.h"

namespace appkit {

// The smallest window the views need: it owns the content view, knows its
// backing scale factor and its appearance, and routes mouse events. A press
// goes to the view under the pointer; the drags and the release that follow
// go to that same view, wherever the pointer is.
class Window : public std::enable_shared_from_this<Window> {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  std::shared_ptr<View> contentView() const { return contentView_; }
  // The content view fills the window's frame. The window must be held by a
  // std::shared_ptr.
  void setContentView(const std::shared_ptr<View>& view);

  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame);

  // Device pixels per point; 1.0 until set.
  double backingScaleFactor() const { return backingScaleFactor_; }
  void setBackingScaleFactor(double scale) { backingScaleFactor_ = scale; }

  // The appearance the window's views are drawn in; null means whatever is
  // current when drawing starts.
  std::shared_ptr<Appearance> appearance() const { return appearance_; }
  void setAppearance(std::shared_ptr<Appearance> appearance) {
    appearance_ = std::move(appearance);
  }

  // The location is in content view coordinates (y down).
  void sendEvent(const Event& event);

 private:
  std::shared_ptr<View> contentView_;
  std::weak_ptr<View> mouseTarget_;
  Rect frame_;
  double backingScaleFactor_ = 1.0;
  std::shared_ptr<Appearance> appearance_;
};

}  // namespace appkit
