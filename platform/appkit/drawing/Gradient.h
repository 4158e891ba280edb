#pragma once

#include <vector>

#include "platform/appkit/drawing/Color.h"
#include "platform/foundation/Geometry.h"

namespace appkit {

// A linear gradient through colours spaced evenly from the first (at 0) to
// the last (at 1).
class Gradient {
 public:
  explicit Gradient(std::vector<Color> colors);
  static Gradient initWithColors(std::vector<Color> colors) { return Gradient(std::move(colors)); }

  const std::vector<Color>& colors() const { return colors_; }
  // The location of each colour, from 0 to 1.
  double locationOfColor(std::size_t index) const;

  // Fills `rect` of the current context, the colours running along `angle`
  // degrees in its user space: 0 from the left edge to the right, 90 from the
  // bottom edge to the top in an unflipped space, 270 from the top edge to
  // the bottom.
  void drawInRect(const foundation::Rect& rect, double angle) const;

 private:
  std::vector<Color> colors_;
};

}  // namespace appkit
