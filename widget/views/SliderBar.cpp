/*
 * Computes the seek slider's bar as plain data and draws nothing itself. The scale factor decides
 * between flat rows and gradients, and the knob's centre splits either kind into a played and an
 * unplayed part.
 */
#include "widget/views/SliderBar.h"

#include <cmath>

namespace {
// Grey levels are given as whole levels over 255, in single precision.
constexpr float level(int n) {
  return static_cast<float>(n) / 255.0f;
}

SliderBarFill grey(const foundation::Rect& rect, int n) {
  return SliderBarFill{rect, level(n), level(n), level(n)};
}
}  // namespace

std::vector<SliderBarStep> sliderBarSteps(const foundation::Rect& barRect,
                                          const foundation::Rect& knobRect,
                                          double backingScaleFactor) {
  // Widened to double, the limit lies slightly above 1.1, so a factor of exactly 1.1 still gets
  // the standard bar.
  const bool highResolution =
      backingScaleFactor > static_cast<double>(kSliderBarHighResolutionAbove);
  const double height = highResolution ? 2.5 : 2.0;
  const double mx = knobRect.midX();
  const double my = knobRect.midY();
  // Starts the bar on a whole point: a knob centre at 7.5 gives 6.5 at standard and 6.25 at high
  // resolution, both cut to 6.
  const double y0 = std::trunc(my - height / 2.0);
  const double playedWidth = mx - barRect.x();
  const double unplayedWidth = barRect.x() + barRect.width() - mx;

  if (highResolution) {
    // At 270 degrees the first level is at the top edge and the last at the bottom.
    return {
        SliderBarGradient{foundation::Rect(barRect.x(), y0, playedWidth, height),
                          {level(121), level(182), level(176), level(182), level(121)},
                          270.0},
        SliderBarGradient{foundation::Rect(mx, y0, unplayedWidth, height),
                          {level(73), level(100), level(97), level(99), level(76)},
                          270.0},
    };
  }
  return {
      grey(foundation::Rect(barRect.x(), y0, playedWidth, 1.0), 118),
      grey(foundation::Rect(barRect.x(), y0 + 1.0, playedWidth, 1.0), 167),
      grey(foundation::Rect(mx, y0, unplayedWidth, 1.0), 72),
      grey(foundation::Rect(mx, y0 + 1.0, unplayedWidth, 1.0), 93),
  };
}
