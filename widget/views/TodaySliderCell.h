#pragma once

#include "platform/appkit/controls/SliderCell.h"

namespace widget::views {

// The seek slider's cell: draws the bar in fixed greys, lighter left of the
// knob than right of it; the knob is the platform's, drawn in Aqua.
class TodaySliderCell : public appkit::SliderCell {
 public:
  void drawBarInside(const appkit::Rect& rect, bool flipped) override;
};

}  // namespace widget::views
