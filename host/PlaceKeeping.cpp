/*
 * Opens the window at its stored origin or a default one, and stores the origin again after a
 * move. followMoves() ties the surface's moves to a single-shot timer, whose timeout runs keep().
 * Both surfaceMoved() and keep() compare with kept_ to tell whether there is anything new to
 * store.
 */
#include "host/PlaceKeeping.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <ostream>

#include "platform/appkit/desktop/WindowSurface.h"

namespace host {

namespace {

constexpr double kScreenMargin = 24.0;

// Where the window opens: where it was left, as long as that is still on a
// screen; else the top right corner of the primary screen.
appkit::Point openingPlace(const WindowPlace& place, appkit::Size size) {
  if (const auto kept = place.load()) {
    const QRect wanted(int(kept->x), int(kept->y), int(size.width), int(size.height));
    for (const QScreen* screen : QGuiApplication::screens()) {
      // Any overlap is enough, so a window left partly off a screen still opens there.
      if (screen->availableGeometry().intersects(wanted)) return *kept;
    }
  }
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return {kScreenMargin, kScreenMargin};
  const QRect area = primary->availableGeometry();
  // QRect::right() is left + width - 1, hence the + 1: on an area 1920 wide from 0, a window 300
  // wide opens at 1920 - 300 - 24 = 1596. The max keeps the left edge on screen when the window is
  // too wide.
  return {std::max<double>(area.left(), area.right() + 1 - size.width - kScreenMargin),
          area.top() + kScreenMargin};
}

}  // namespace

PlaceKeeping::PlaceKeeping(std::shared_ptr<appkit::Window> window, std::ostream& err)
    : window_(std::move(window)),
      err_(err),
      placesItself_(appkit::Window::canPlaceWindows()),
      place_(WindowPlace::defaultPath()) {
  appkit::Rect frame = window_->frame();
  if (placesItself_) frame.origin = openingPlace(place_, frame.size);
  window_->setFrame(frame);
  kept_ = frame.origin;
  moveSettled_.setSingleShot(true);
  moveSettled_.setInterval(kMoveSettleMilliseconds);
  QObject::connect(&moveSettled_, &QTimer::timeout, [this] { keep(); });
}

void PlaceKeeping::followMoves() {
  QWindow* surface = window_->surface();
  QObject::connect(surface, &QWindow::xChanged, [this] { surfaceMoved(); });
  QObject::connect(surface, &QWindow::yChanged, [this] { surfaceMoved(); });
}

void PlaceKeeping::surfaceMoved() {
  appkit::Rect moved = window_->frame();
  const QPoint origin = window_->surface()->originOnScreen();
  moved.origin = {double(origin.x()), double(origin.y())};
  if (moved != window_->frame()) window_->setFrame(moved);
  // start() restarts a running timer, so a long drag is stored once, after it rests.
  if (moved.origin != kept_) moveSettled_.start();
}

void PlaceKeeping::keep() {
  const foundation::Point now = window_->frame().origin;
  if (!placesItself_ || now == kept_) return;
  if (place_.save(now)) {
    // Advanced only on success, so a failed save is tried again at the next keep().
    kept_ = now;
  } else {
    err_ << "vesk-today: cannot keep the window's place in " << place_.path() << std::endl;
  }
}

}  // namespace host
