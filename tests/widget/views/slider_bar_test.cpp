/*
 * Pins down what sliderBarSteps returns for a bar, a knob and a backing scale: rectangles, greys
 * and the switch between two ways of drawing. The played part ends at the knob's centre and the
 * unplayed part starts there, as four one-point fills at standard resolution or two 2.5-point
 * gradients at high resolution. The helpers place a knob by its centre and strip steps down to
 * their rectangles. Steps are read by position, so their order is part of the expectation.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "widget/views/SliderBar.h"

namespace widget::views {

using foundation::Rect;

namespace {
// Knob rectangles by their centre; the knob's size plays no part.
Rect knobCentredAt(double x, double y) {
  return Rect(x - 5.5, y - 5.5, 11, 11);
}

std::vector<Rect> rectsOf(const std::vector<SliderBarStep>& steps) {
  std::vector<Rect> rects;
  for (const auto& step : steps) {
    // The generic lambda serves whichever kind of step is held, as each has a `rect`.
    rects.push_back(std::visit([](const auto& s) { return s.rect; }, step));
  }
  return rects;
}

bool isHighResolution(const std::vector<SliderBarStep>& steps) {
  // The size is tested first, so an empty list never reaches steps[0].
  return steps.size() == 2 && std::holds_alternative<SliderBarGradient>(steps[0]);
}
}  // namespace

TEST(SliderBarTest, WorkedExampleAtStandardResolution) {
  // The bar starts at 9.5 - 1.0 = 8.5, cut to 8; the knob's centre splits x 10 to 110 at 60.
  const auto steps = sliderBarSteps(Rect(10, 3, 100, 4), knobCentredAt(60, 9.5), 1.0);
  // 118, 167, 72 and 93 over 255 in single precision.
  const float darkPlayed = 0.4627451f, lightPlayed = 0.654902f;
  const float darkUnplayed = 0.28235295f, lightUnplayed = 0.3647059f;
  EXPECT_EQ(steps,
            (std::vector<SliderBarStep>{
                SliderBarFill{Rect(10, 8, 50, 1), darkPlayed, darkPlayed, darkPlayed},
                SliderBarFill{Rect(10, 9, 50, 1), lightPlayed, lightPlayed, lightPlayed},
                SliderBarFill{Rect(60, 8, 50, 1), darkUnplayed, darkUnplayed, darkUnplayed},
                SliderBarFill{Rect(60, 9, 50, 1), lightUnplayed, lightUnplayed, lightUnplayed},
            }));
}

TEST(SliderBarTest, WorkedExampleAtHighResolution) {
  // Half the height is now 1.25: 9.5 - 1.25 = 8.25, again cut to 8.
  const auto steps = sliderBarSteps(Rect(10, 3, 100, 4), knobCentredAt(60, 9.5), 2.0);
  // 121, 182, 176, 182, 121 and 73, 100, 97, 99, 76 over 255 in single precision.
  EXPECT_EQ(steps,
            (std::vector<SliderBarStep>{
                SliderBarGradient{Rect(10, 8, 50, 2.5),
                                  {0.4745098f, 0.7137255f, 0.6901961f, 0.7137255f, 0.4745098f},
                                  270.0},
                SliderBarGradient{Rect(60, 8, 50, 2.5),
                                  {0.28627452f, 0.39215687f, 0.38039216f, 0.3882353f, 0.29803923f},
                                  270.0},
            }));
}

TEST(SliderBarTest, HighResolutionOnlyAboveOnePointOneInSinglePrecision) {
  // The next double after 1.1f would round back to 1.1f if the scale were narrowed to float, so
  // this case requires the comparison to keep double precision.
  const double justAbove = std::nextafter(static_cast<double>(1.1f), 2.0);
  const std::pair<double, bool> cases[] = {
      {0.0, false},  // a slider in no window
      {1.0, false},
      {1.1, false},  // the double 1.1 lies below the single-precision threshold
      {static_cast<double>(1.1f), false},
      {justAbove, true},
      {1.5, true},
      {2.0, true},
      {3.0, true},
  };
  for (const auto& [scale, high] : cases) {
    EXPECT_EQ(isHighResolution(sliderBarSteps(Rect(0, 0, 100, 15), knobCentredAt(50, 7.5), scale)),
              high)
        << "scale " << scale;
  }
}

// Rounding down would differ only below zero: -0.5 would give -1 instead of 0, and -1.25 would
// give -2 instead of -1.
TEST(SliderBarTest, BarStartsAtTheKnobCentreLessHalfTheHeightTruncatedTowardZero) {
  struct Case {
    double knobMidY;
    double scale;
    double y0;
  };
  const Case cases[] = {
      {10.0, 1.0, 9.0},  // 10.0 - 1.0
      {10.0, 2.0, 8.0},  // 8.75
      {7.5, 1.0, 6.0},   // 6.5
      {7.5, 2.0, 6.0},   // 6.25
      {1.5, 2.0, 0.0},   // 0.25
      // Below zero the whole part is taken toward zero, not downwards.
      {0.5, 1.0, 0.0},   // -0.5
      {0.0, 2.0, -1.0},  // -1.25
  };
  for (const Case& c : cases) {
    const auto rects =
        rectsOf(sliderBarSteps(Rect(0, 0, 100, 15), knobCentredAt(50, c.knobMidY), c.scale));
    EXPECT_EQ(rects.front().y(), c.y0) << c.knobMidY << " at " << c.scale;
    // At high resolution rects[1] is the unplayed gradient, which shares the played one's y.
    if (c.scale == 1.0) {
      EXPECT_EQ(rects[1].y(), c.y0 + 1.0);  // the upper row
    }
  }
}

TEST(SliderBarTest, BarRectanglesYAndHeightChangeNothing) {
  for (double scale : {1.0, 2.0}) {
    const auto reference = sliderBarSteps(Rect(10, 3, 100, 4), knobCentredAt(60, 9.5), scale);
    EXPECT_EQ(sliderBarSteps(Rect(10, -40, 100, 0), knobCentredAt(60, 9.5), scale), reference);
    EXPECT_EQ(sliderBarSteps(Rect(10, 500, 100, 37.5), knobCentredAt(60, 9.5), scale), reference);
  }
}

TEST(SliderBarTest, PlayedAndUnplayedWidthsAlwaysAddUpToTheBar) {
  const Rect bar(4, 0, 203, 15);
  for (double scale : {1.0, 2.0}) {
    // 4.0 and 207.0 are the bar's own ends, where one part has no width but its step is still
    // expected; 57.25 gives 53.25 + 149.75 = 203.
    for (double knobX : {9.5, 4.0, 57.25, 201.5, 207.0}) {
      const auto rects = rectsOf(sliderBarSteps(bar, knobCentredAt(knobX, 7.5), scale));
      const Rect& played = rects.front();
      const Rect& unplayed = rects.back();
      EXPECT_EQ(played.x(), bar.x());
      EXPECT_EQ(played.maxX(), knobX);
      EXPECT_EQ(unplayed.x(), knobX);
      EXPECT_DOUBLE_EQ(played.width() + unplayed.width(), bar.width()) << knobX;
      EXPECT_DOUBLE_EQ(unplayed.maxX(), bar.maxX());
    }
  }
}

}  // namespace widget::views
