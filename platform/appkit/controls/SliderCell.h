#pragma once

#include "platform/appkit/View.h"
#include "platform/appkit/controls/Cell.h"

namespace appkit {

// A horizontal slider's value, geometry and drawing. The value stays within
// [minValue, maxValue], 0 to 1 unless set otherwise. Geometry is in the
// control view's coordinates, flipped (y down) or not as asked.
class SliderCell : public Cell {
 public:
  double minValue() const { return minValue_; }
  void setMinValue(double value);
  double maxValue() const { return maxValue_; }
  void setMaxValue(double value);
  // Clamped into the range; a value that is not a number becomes the minimum.
  void setDoubleValue(double value) override;

  // The knob's diameter, from the control size.
  double knobThickness() const;
  // The knob is centred vertically, so the flip changes only which way y
  // counts.
  Rect barRectFlipped(bool flipped) const;
  Rect knobRectFlipped(bool flipped) const;
  // The value whose knob would be centred at `x`, clamped into the range.
  double valueForKnobCenterX(double x) const;

  // Draws the track. A subclass replaces this to draw its own bar; the knob
  // is drawn on top afterwards.
  virtual void drawBarInside(const Rect& rect, bool flipped);
  // Draws the knob in the current appearance.
  virtual void drawKnob(const Rect& knobRect);

  // No width of its own; the height of the control size.
  Size cellSize() const override;
  void drawWithFrame(const Rect& cellFrame, View& controlView) override;

 private:
  Rect controlBounds() const;
  double minValue_ = 0.0;
  double maxValue_ = 1.0;
};

}  // namespace appkit
