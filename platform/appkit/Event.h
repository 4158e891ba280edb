#pragma once

#include "platform/foundation/Geometry.h"

namespace appkit {

// A mouse event as a view's mouseDown / mouseDragged / mouseUp receive it.
// The location is in the coordinates of the window's content view: origin at
// its top-left, y growing downwards, as layout frames are.
struct Event {
  enum class Type { MouseDown, MouseDragged, MouseUp };
  Type type = Type::MouseDown;
  foundation::Point locationInWindow;
  double timestamp = 0.0;  // seconds, monotonic
  // 2 for the second press of a double click.
  int clickCount = 1;
};

}  // namespace appkit
