#pragma once

#include <memory>

#include "platform/quartz/PlusLighter.h"

namespace appkit {

class Appearance;
class View;

// What the views of a tree ask of the window that shows them: its density,
// its look and its keyboard focus. The window (desktop/Window) answers, so
// that views, controls and the layout engine below it need not know it.
class WindowContext {
 public:
  // Device pixels per point of the screen the window is on.
  virtual double backingScaleFactor() const = 0;
  // The look its views are drawn in; null for whatever is current.
  virtual std::shared_ptr<Appearance> appearance() const = 0;
  // How its vibrant views meet the panel behind them.
  virtual quartz::VibrancyBlend vibrancyBlend() const = 0;
  // Whether `view` has the window's keyboard focus.
  virtual bool isFirstResponder(const View& view) const = 0;

 protected:
  virtual ~WindowContext() = default;
};

}  // namespace appkit
