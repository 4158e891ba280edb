#include "platform/appkit/controls/Slider.h"

#include <stdexcept>

namespace appkit {

namespace {
std::shared_ptr<Cell> makeSliderCell() {
  return std::make_shared<SliderCell>();
}
}  // namespace

Slider::Slider() {
  // A slider is as tall as its control size: no optional constraint may
  // stretch or squeeze it to satisfy another (the idle layout's button row
  // would otherwise pull the seek slider's top down to itself).
  setContentHuggingPriority(kLayoutPriorityRequired, LayoutConstraintOrientation::Vertical);
  setContentCompressionResistancePriority(kLayoutPriorityRequired,
                                          LayoutConstraintOrientation::Vertical);
}

Control::CellFactory Slider::cellClass() const {
  return &makeSliderCell;
}

std::shared_ptr<SliderCell> Slider::cell() const {
  auto cell = std::dynamic_pointer_cast<SliderCell>(Control::cell());
  if (!cell) throw std::logic_error("Slider::cell: the slider's cell class made no SliderCell");
  return cell;
}

void Slider::setMinValue(double value) {
  cell()->setMinValue(value);
  setNeedsDisplay(true);
}

void Slider::setMaxValue(double value) {
  cell()->setMaxValue(value);
  setNeedsDisplay(true);
}

double Slider::locationX(const Event& event) const {
  return convertPointFromView(event.locationInWindow, nullptr).x;
}

void Slider::moveKnobCenterTo(double x) {
  const double value = cell()->valueForKnobCenterX(x);
  if (value == doubleValue()) return;
  setDoubleValue(value);
  if (isContinuous()) sendAction();
}

void Slider::mouseDown(const Event& event) {
  const Point point = convertPointFromView(event.locationInWindow, nullptr);
  const Rect knob = cell()->knobRectFlipped(isFlipped());
  tracking_ = true;
  if (knob.containsPoint(point)) {
    grabOffset_ = point.x - knob.midX();
  } else {
    grabOffset_ = 0.0;
    moveKnobCenterTo(point.x);
  }
}

void Slider::mouseDragged(const Event& event) {
  if (tracking_) moveKnobCenterTo(locationX(event) - grabOffset_);
}

void Slider::mouseUp(const Event&) {
  if (!tracking_) return;
  tracking_ = false;
  if (!isContinuous()) sendAction();
}

}  // namespace appkit
