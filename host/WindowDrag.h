#pragma once

#include <QObject>
#include <QPointF>
#include <memory>

#include "platform/appkit/desktop/Window.h"

namespace host {

// Moves the window when the user drags its background: a press on anything
// but a control. The window manager does the moving where there is one (it
// snaps to edges and other screens); without one the window follows the
// pointer. Presses on controls go to the widget as always.
class WindowDrag : public QObject {
 public:
  explicit WindowDrag(std::shared_ptr<appkit::Window> window) : window_(std::move(window)) {}

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool startsOnBackground(QPointF location) const;

  std::shared_ptr<appkit::Window> window_;
  bool dragging_ = false;
  QPointF pressedAt_;              // on the screen
  foundation::Point startOrigin_;  // the window's, at the press
};

}  // namespace host
