/*
 * Has the slider build its cell as a TodaySliderCell, through a factory function.
 */
#include "widget/views/TodaySlider.h"

#include "widget/views/TodaySliderCell.h"

namespace {
std::shared_ptr<appkit::Cell> makeTodaySliderCell() {
  return std::make_shared<TodaySliderCell>();
}
}  // namespace

appkit::Control::CellFactory TodaySlider::cellClass() const {
  return &makeTodaySliderCell;
}
