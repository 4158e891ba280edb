#pragma once

#include <QObject>
#include <QPointF>
#include <functional>
#include <memory>

#include "platform/appkit/desktop/Window.h"

namespace host {

// Moves the window when the user drags its background: a press on anything
// but a control, then a movement of a few pixels with the button held. A
// press and release without movement never moves it. The window manager does
// the moving where there is one (it snaps to edges and other screens);
// without one the window follows the pointer. Presses on controls go to the
// widget as always.
class WindowDrag : public QObject {
 public:
  explicit WindowDrag(std::shared_ptr<appkit::Window> window) : window_(std::move(window)) {}

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class State {
    Idle,
    Pressed,        // on the background, not yet moved far enough
    FollowingHere,  // no window manager: the window follows the pointer
    WithManager,    // the window manager was asked to move it
  };
  bool startsOnBackground(QPointF location) const;
  void moveBy(QPointF moved);

  std::shared_ptr<appkit::Window> window_;
  State state_ = State::Idle;
  QPointF pressedAt_;              // on the screen
  foundation::Point startOrigin_;  // the window's, at the press
};

}  // namespace host
