/*
 * Supplies the slider's cell through a factory function, which makes a new TodaySliderCell on each
 * call.
 */
#include "widget/views/TodaySlider.h"

#include "widget/views/TodaySliderCell.h"

namespace widget::views {

namespace {
std::shared_ptr<appkit::Cell> makeTodaySliderCell() {
  return std::make_shared<TodaySliderCell>();
}
}  // namespace

appkit::Control::CellFactory TodaySlider::cellClass() const {
  return &makeTodaySliderCell;
}

}  // namespace widget::views
