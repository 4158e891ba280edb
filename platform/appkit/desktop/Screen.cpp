/*
 * Shares one Screen per QScreen through a map of weak references, so a Screen lives only as long
 * as callers hold it. Screens made from a bare scale stay out of the map.
 */
#include "platform/appkit/desktop/Screen.h"

#include <map>

#include <QGuiApplication>
#include <QScreen>

namespace appkit {

std::shared_ptr<Screen> Screen::forQScreen(QScreen* screen) {
  if (!screen) return nullptr;
  static std::map<QScreen*, std::weak_ptr<Screen>> known;
  auto& slot = known[screen];
  // A destroyed QScreen clears the QPointer, so a new one at the same address gets a fresh Screen.
  if (auto existing = slot.lock(); existing && existing->qscreen_ == screen) return existing;
  auto made = std::shared_ptr<Screen>(new Screen(screen, screen->devicePixelRatio()));
  made->real_ = true;
  slot = made;
  return made;
}

std::shared_ptr<Screen> Screen::mainScreen() {
  return qGuiApp ? forQScreen(QGuiApplication::primaryScreen()) : nullptr;
}

std::shared_ptr<Screen> Screen::screenWithBackingScaleFactor(double scale) {
  return std::shared_ptr<Screen>(new Screen(nullptr, scale));
}

double Screen::backingScaleFactor() const {
  // A real screen whose QScreen has gone answers 0.0; callers must handle it.
  if (real_) return qscreen_ ? qscreen_->devicePixelRatio() : 0.0;
  return scale_;
}

foundation::Rect Screen::frame() const {
  if (!qscreen_) return {};
  const QRect g = qscreen_->geometry();
  return foundation::Rect(g.x(), g.y(), g.width(), g.height());
}

}  // namespace appkit
