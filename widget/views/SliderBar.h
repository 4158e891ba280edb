#pragma once

#include <array>
#include <variant>
#include <vector>

#include "platform/foundation/Geometry.h"

namespace widget::views {

// The seek slider's bar as a list of drawing steps, computed from the bar
// rectangle, the knob rectangle and the window's backing scale factor alone,
// so it can be checked without drawing anything.

// A solid fill in an opaque device RGB colour.
struct SliderBarFill {
  foundation::Rect rect;
  float red;
  float green;
  float blue;
  friend bool operator==(const SliderBarFill&, const SliderBarFill&) = default;
};

// A gradient through opaque device-white levels spaced evenly, drawn into
// the rectangle at an angle in degrees.
struct SliderBarGradient {
  foundation::Rect rect;
  std::array<float, 5> whites;
  double angle;
  friend bool operator==(const SliderBarGradient&, const SliderBarGradient&) = default;
};

using SliderBarStep = std::variant<SliderBarFill, SliderBarGradient>;

// The bar's greys in one look, whole levels over 255: at standard
// resolution each part's lower and upper row, at high resolution each part's
// gradient from its top edge to its bottom edge.
struct SliderBarGreys {
  std::array<int, 2> played;
  std::array<int, 2> unplayed;
  std::array<int, 5> playedGradient;
  std::array<int, 5> unplayedGradient;
};

// The widget's own bar, on its dark panel.
inline constexpr SliderBarGreys kDarkSliderBarGreys{
    {118, 167}, {72, 93}, {121, 182, 176, 182, 121}, {73, 100, 97, 99, 76}};

// Scale factors strictly above 1.1 in single precision draw the
// high-resolution bar; 1.1 itself, 1.0 and a window-less 0.0 do not.
inline constexpr float kSliderBarHighResolutionAbove = 1.1f;

// The steps in drawing order: at standard resolution four one-point fills
// (played lower row, played upper row, unplayed lower, unplayed upper, in an
// unflipped view); at high resolution a played and an unplayed gradient.
// The played part runs from the bar's left edge to the knob's centre, the
// unplayed part on to the bar's right edge; only the bar's x and width and
// the knob's centre matter.
std::vector<SliderBarStep> sliderBarSteps(const foundation::Rect& barRect,
                                          const foundation::Rect& knobRect,
                                          double backingScaleFactor,
                                          const SliderBarGreys& greys = kDarkSliderBarGreys);

}  // namespace widget::views
