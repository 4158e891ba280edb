#pragma once

namespace notification_center {

// Distances from a rectangle's edges inwards, in points.
struct EdgeInsets {
  double top = 0.0;
  double left = 0.0;
  double bottom = 0.0;
  double right = 0.0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

}  // namespace notification_center
