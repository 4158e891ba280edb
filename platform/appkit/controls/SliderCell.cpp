/*
 * Turns a value in a range into the rectangles of a track and a knob, paints them, and turns a
 * horizontal position back into a value. The setters share one clamp, and moving either limit
 * clamps the stored value again. Rectangles are worked out at each call from the control view's
 * bounds and the control size, so drawing and hit testing agree without any cached layout to
 * refresh.
 */
#include "platform/appkit/controls/SliderCell.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/GraphicsContext.h"

namespace appkit {

namespace {
struct Metrics {
  double height;
  double knob;
  double bar;
};

// The platform's horizontal slider at each control size; mini is the
// smallest track and knob.
Metrics metricsFor(ControlSize size) {
  switch (size) {
    case ControlSize::Small:
      return {18.0, 14.0, 3.0};
    case ControlSize::Mini:
      return {15.0, 11.0, 3.0};
    case ControlSize::Regular:
      break;
  }
  return {21.0, 17.0, 4.0};
}

// The limits are set one at a time and may cross in between, where std::clamp would be undefined;
// here high wins. With the range 0 to 1 and a value of 0, setMinValue(5) gives 1, then
// setMaxValue(10) gives 5.
double clampInto(double value, double low, double high) {
  if (std::isnan(value)) return low;
  return std::min(std::max(value, low), high);
}

// `rect` given top-down in a view of `height` points, in the coordinates asked for.
Rect inCoordinates(const Rect& rect, double height, bool flipped) {
  if (flipped) return rect;
  return Rect(rect.x(), height - rect.maxY(), rect.width(), rect.height());
}
}  // namespace

void SliderCell::setMinValue(double value) {
  minValue_ = value;
  Cell::setDoubleValue(clampInto(Cell::doubleValue(), minValue_, maxValue_));
}

void SliderCell::setMaxValue(double value) {
  maxValue_ = value;
  Cell::setDoubleValue(clampInto(Cell::doubleValue(), minValue_, maxValue_));
}

void SliderCell::setDoubleValue(double value) {
  Cell::setDoubleValue(clampInto(value, minValue_, maxValue_));
}

double SliderCell::knobThickness() const {
  return metricsFor(controlSize()).knob;
}

Rect SliderCell::controlBounds() const {
  auto view = controlView();
  return view ? view->bounds() : Rect();
}

Rect SliderCell::barRectFlipped(bool flipped) const {
  const Rect bounds = controlBounds();
  const double thickness = metricsFor(controlSize()).bar;
  const Rect topDown(bounds.x(), bounds.y() + (bounds.height() - thickness) / 2.0, bounds.width(),
                     thickness);
  return inCoordinates(topDown, bounds.height(), flipped);
}

Rect SliderCell::knobRectFlipped(bool flipped) const {
  const Rect bounds = controlBounds();
  const double knob = knobThickness();
  const double span = maxValue_ - minValue_;
  // A range of no width puts the knob at the left end instead of dividing by zero.
  const double fraction = span > 0.0 ? (doubleValue() - minValue_) / span : 0.0;
  const double travel = std::max(0.0, bounds.width() - knob);
  const Rect topDown(bounds.x() + fraction * travel, bounds.y() + (bounds.height() - knob) / 2.0,
                     knob, knob);
  return inCoordinates(topDown, bounds.height(), flipped);
}

// Inverse of knobRectFlipped: in a view 117 wide with a 17 point knob the travel is 100, so a
// centre at 33.5 gives (33.5 - 8.5) / 100, or 0.25 of the range. A view no wider than the knob
// yields the minimum.
double SliderCell::valueForKnobCenterX(double x) const {
  const Rect bounds = controlBounds();
  const double knob = knobThickness();
  const double travel = bounds.width() - knob;
  if (travel <= 0.0) return minValue_;
  const double fraction = std::clamp((x - (bounds.x() + knob / 2.0)) / travel, 0.0, 1.0);
  return clampInto(minValue_ + fraction * (maxValue_ - minValue_), minValue_, maxValue_);
}

void SliderCell::drawBarInside(const Rect& rect, bool) {
  auto* context = GraphicsContext::currentContext();
  if (!context || rect.isEmpty()) return;
  QPainter* painter = context->graphicsPort();
  painter->save();
  painter->setPen(Qt::NoPen);
  painter->setBrush(Appearance::currentAppearance()->sliderTrackColor().qcolor());
  const double radius = rect.height() / 2.0;
  painter->drawRoundedRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height()), radius, radius);
  painter->restore();
}

void SliderCell::drawKnob(const Rect& knobRect) {
  auto* context = GraphicsContext::currentContext();
  if (!context || knobRect.isEmpty()) return;
  const auto appearance = Appearance::currentAppearance();
  QPainter* painter = context->graphicsPort();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  const double pen = appearance->knobBorderWidth();
  painter->setPen(QPen(appearance->knobBorderColor().qcolor(), pen));
  painter->setBrush(appearance->knobColor().qcolor());
  // The pen straddles the outline, so the ellipse is inset by half its width to keep the border
  // within knobRect.
  painter->drawEllipse(QRectF(knobRect.x() + pen / 2.0, knobRect.y() + pen / 2.0,
                              knobRect.width() - pen, knobRect.height() - pen));
  painter->restore();
}

Size SliderCell::cellSize() const {
  return Size{-1.0, metricsFor(controlSize()).height};
}

// The frame passed in is ignored: both rectangles come from the control view's bounds, the same
// ones the slider tests presses against.
void SliderCell::drawWithFrame(const Rect&, View& controlView) {
  const bool flipped = controlView.isFlipped();
  drawBarInside(barRectFlipped(flipped), flipped);
  drawKnob(knobRectFlipped(flipped));
}

}  // namespace appkit
