#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/appkit/controls/Control.h"
#include "platform/appkit/controls/SliderCell.h"

namespace appkit {

// A horizontal slider. Pressing on the bar moves the knob there and goes on
// dragging; pressing on the knob drags it from where it was grabbed. A
// continuous slider sends its action on every change of value while it is
// dragged, and nothing on release; one that is not continuous sends once,
// on release. With the keyboard focus, the arrows move it by a hundredth of
// its range, Page Up and Page Down by a tenth, Home and End to its ends; each
// change sends the action, as a change made by dragging does.
class Slider : public Control {
 public:
  Slider();

  // The cell, of the kind cellClass() names; a SliderCell or a subclass.
  std::shared_ptr<SliderCell> cell() const;
  CellFactory cellClass() const override;
  // Its track and knob take on the host's vibrant background.
  bool allowsVibrancy() const override { return true; }

  double minValue() const { return cell()->minValue(); }
  void setMinValue(double value);
  double maxValue() const { return cell()->maxValue(); }
  void setMaxValue(double value);
  double knobThickness() const { return cell()->knobThickness(); }

  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;

  bool acceptsFirstResponder() const override { return true; }
  bool keyDown(const KeyEvent& event) override;
  // Sets the value as the user would, sending the action when it changed.
  void moveValueTo(double value);
  // How many times the user has changed the value (dragging, keys, a screen
  // reader), so that what tells a screen reader of changes can tell the
  // user's own from the program's.
  std::uint64_t userChanges() const { return userChanges_; }

  // --- screen readers ---
  // The value a screen reader reads at the slider's maximum, the slider's
  // minimum reading 0 (a track's length in seconds, so that the value reads
  // as a time), asked afresh each time; none reads the slider's own range.
  std::optional<double> accessibilityValueSpan() const {
    return valueSpan_ ? valueSpan_() : std::nullopt;
  }
  void setAccessibilityValueSpanProvider(std::function<std::optional<double>()> provider) {
    valueSpan_ = std::move(provider);
  }

 protected:
  // A ring around the knob.
  Rect focusRingRect() const override;
  double focusRingRadius(const Rect& rect) const override;

 private:
  double locationX(const Event& event) const;
  void moveKnobCenterTo(double x);

  bool tracking_ = false;
  double grabOffset_ = 0.0;  // from the knob's centre to where it was grabbed
  std::uint64_t userChanges_ = 0;
  std::function<std::optional<double>()> valueSpan_;
};

}  // namespace appkit
