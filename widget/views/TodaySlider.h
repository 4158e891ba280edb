#pragma once

#include "platform/appkit/controls/Slider.h"

namespace widget::views {

// The seek slider: drawn without blending into the vibrant background, with
// a TodaySliderCell as its cell.
class TodaySlider : public appkit::Slider {
 public:
  bool allowsVibrancy() const override { return false; }
  CellFactory cellClass() const override;
};

}  // namespace widget::views
