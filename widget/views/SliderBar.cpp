/*
 * Turns the bar and knob rectangles into a list of fills or gradients for the slider's cell to
 * paint, keeping no state. The backing scale picks the kind of step, and the knob's centre splits
 * the bar into a played and an unplayed part. Whole grey levels become fractions of 255 on the
 * way.
 */
#include "widget/views/SliderBar.h"

#include <cmath>

namespace widget::views {

namespace {
// Grey levels are given as whole levels over 255, in single precision.
constexpr float level(int n) {
  return static_cast<float>(n) / 255.0f;
}

SliderBarFill grey(const foundation::Rect& rect, int n) {
  return SliderBarFill{rect, level(n), level(n), level(n)};
}

std::array<float, 5> levels(const std::array<int, 5>& greys) {
  std::array<float, 5> whites{};
  for (std::size_t i = 0; i < greys.size(); ++i) whites[i] = level(greys[i]);
  return whites;
}
}  // namespace

std::vector<SliderBarStep> sliderBarSteps(const foundation::Rect& barRect,
                                          const foundation::Rect& knobRect,
                                          double backingScaleFactor, const SliderBarGreys& greys) {
  // The float limit widens to slightly more than the double 1.1, so a scale of 1.1 stays at
  // standard resolution.
  const bool highResolution =
      backingScaleFactor > static_cast<double>(kSliderBarHighResolutionAbove);
  const double height = highResolution ? 2.5 : 2.0;
  const double mx = knobRect.midX();
  const double my = knobRect.midY();
  // Whole-point start: with the knob's centre at 10, a height of 2.0 gives 9 and 2.5 gives 8 (from
  // 8.75).
  const double y0 = std::trunc(my - height / 2.0);
  // Nothing is clamped; both widths stay non-negative only while the knob's centre lies within the
  // bar.
  const double playedWidth = mx - barRect.x();
  const double unplayedWidth = barRect.x() + barRect.width() - mx;

  if (highResolution) {
    return {
        SliderBarGradient{foundation::Rect(barRect.x(), y0, playedWidth, height),
                          levels(greys.playedGradient), 270.0},
        SliderBarGradient{foundation::Rect(mx, y0, unplayedWidth, height),
                          levels(greys.unplayedGradient), 270.0},
    };
  }
  return {
      grey(foundation::Rect(barRect.x(), y0, playedWidth, 1.0), greys.played[0]),
      grey(foundation::Rect(barRect.x(), y0 + 1.0, playedWidth, 1.0), greys.played[1]),
      grey(foundation::Rect(mx, y0, unplayedWidth, 1.0), greys.unplayed[0]),
      grey(foundation::Rect(mx, y0 + 1.0, unplayedWidth, 1.0), greys.unplayed[1]),
  };
}

}  // namespace widget::views
