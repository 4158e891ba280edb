#pragma once

#include <memory>

#include <QPointer>
#include <QScreen>

#include "platform/foundation/Geometry.h"

namespace appkit {

// A display that shows windows.
class Screen {
 public:
  // The screen of the desktop that Qt knows as `screen`; the same object for
  // the same Qt screen. Null for null.
  static std::shared_ptr<Screen> forQScreen(QScreen* screen);
  // Qt's primary screen, or null when there is none.
  static std::shared_ptr<Screen> mainScreen();
  // A screen of a given density that no desktop shows: for rendering off
  // screen and for tests.
  static std::shared_ptr<Screen> screenWithBackingScaleFactor(double scale);

  // Device pixels per point; follows the desktop's setting for a real screen.
  double backingScaleFactor() const;
  // In desktop coordinates, points; empty for a screen no desktop shows.
  foundation::Rect frame() const;
  QScreen* qscreen() const { return qscreen_; }

  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

 private:
  Screen(QScreen* screen, double scale) : qscreen_(screen), scale_(scale) {}
  QPointer<QScreen> qscreen_;
  double scale_;
  bool real_ = false;
};

}  // namespace appkit
