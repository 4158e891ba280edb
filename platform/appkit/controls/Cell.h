#pragma once

#include <memory>

#include "platform/foundation/Geometry.h"

namespace appkit {

class View;

enum class ControlSize { Regular = 0, Small = 1, Mini = 2 };

// The part of a control that holds its value and draws it. A control makes
// its cell on first use and is the cell's control view.
class Cell {
 public:
  Cell() = default;
  virtual ~Cell() = default;
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  std::shared_ptr<View> controlView() const { return controlView_.lock(); }
  void setControlView(std::weak_ptr<View> view) { controlView_ = std::move(view); }

  virtual double doubleValue() const { return value_; }
  virtual void setDoubleValue(double value) { value_ = value; }
  float floatValue() const { return static_cast<float>(doubleValue()); }
  void setFloatValue(float value) { setDoubleValue(value); }

  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) { continuous_ = continuous; }
  ControlSize controlSize() const { return controlSize_; }
  void setControlSize(ControlSize size) { controlSize_ = size; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

  // The size the cell's content asks for; kViewNoIntrinsicMetric (-1) along
  // an axis where it has none.
  virtual foundation::Size cellSize() const { return {-1.0, -1.0}; }
  // Draws into the current graphics context, in the control view's own
  // coordinates.
  virtual void drawWithFrame(const foundation::Rect& cellFrame, View& controlView);

 private:
  std::weak_ptr<View> controlView_;
  double value_ = 0.0;
  bool continuous_ = false;
  bool highlighted_ = false;
  ControlSize controlSize_ = ControlSize::Regular;
};

}  // namespace appkit
