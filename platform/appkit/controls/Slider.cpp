#include "platform/appkit/controls/Slider.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace appkit {

namespace {
constexpr double kArrowStep = 0.01;  // of the range
constexpr double kPageStep = 0.10;
constexpr double kFocusRingGap = 2.0;  // between the knob and its ring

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
  ++userChanges_;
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

bool Slider::keyDown(const KeyEvent& event) {
  using Key = KeyEvent::Key;
  const double low = minValue();
  const double high = maxValue();
  const double span = high - low;
  std::optional<double> target;
  switch (event.key) {
    case Key::Left:
    case Key::Down:
      target = doubleValue() - kArrowStep * span;
      break;
    case Key::Right:
    case Key::Up:
      target = doubleValue() + kArrowStep * span;
      break;
    case Key::PageDown:
      target = doubleValue() - kPageStep * span;
      break;
    case Key::PageUp:
      target = doubleValue() + kPageStep * span;
      break;
    case Key::Home:
      target = low;
      break;
    case Key::End:
      target = high;
      break;
    default:
      return false;
  }
  moveValueTo(*target);
  return true;
}

void Slider::moveValueTo(double value) {
  const double before = doubleValue();
  setDoubleValue(value);
  // A value change from the keyboard or a screen reader is one whole change,
  // sent whether or not the slider is continuous.
  if (doubleValue() == before) return;
  ++userChanges_;
  sendAction();
}

Rect Slider::focusRingRect() const {
  const Rect knob = cell()->knobRectFlipped(isFlipped());
  const double side = knob.width() + 2.0 * kFocusRingGap;
  const Rect area = bounds();
  // Kept inside the slider, which clips what it draws, also at the ends.
  const double x =
      std::clamp(knob.midX() - side / 2.0, area.x(), std::max(area.x(), area.maxX() - side));
  const double y =
      std::clamp(knob.midY() - side / 2.0, area.y(), std::max(area.y(), area.maxY() - side));
  return Rect(x, y, std::min(side, area.width()), std::min(side, area.height()));
}

double Slider::focusRingRadius(const Rect& rect) const {
  return std::min(rect.width(), rect.height()) / 2.0;
}

}  // namespace appkit
