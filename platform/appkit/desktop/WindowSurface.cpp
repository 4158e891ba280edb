#include "platform/appkit/desktop/WindowSurface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/appkit/desktop/AccessibleWindow.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/X11WindowHints.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

WindowSurface::WindowSurface(appkit::Window& owner, bool frameless, bool translucent)
    : owner_(owner), backingStore_(this) {
  AccessibleWindow::installAccessibleWindows();
  setSurfaceType(QSurface::RasterSurface);
  Qt::WindowFlags flags = Qt::Window;
  if (frameless) flags |= Qt::FramelessWindowHint;
  setFlags(flags);
  if (translucent) {
    QSurfaceFormat format = requestedFormat();
    format.setAlphaBufferSize(8);
    setFormat(format);
  }
  QObject::connect(this, &QWindow::screenChanged, [this](QScreen* screen) {
    foundation::RunLoop::deliver([&] { owner_.surfaceScreenChanged(screen); });
  });
}

void WindowSurface::setDesktopRole(WindowLevel level, bool desktopWidget, bool fixedSizeUtility) {
  fixedSizeUtility_ = fixedSizeUtility;
  setLevel(level);
  if (!desktopWidget && !fixedSizeUtility) return;
  // The states go onto the unmapped window, where Qt merges its own in at
  // the mapping (a window manager reads them only then).
  create();
  if (desktopWidget) X11WindowHints::markAsDesktopWidget(winId());
  if (fixedSizeUtility) X11WindowHints::markAsUtility(winId());
}

void WindowSurface::setLevel(WindowLevel level) {
  Qt::WindowFlags kept = flags() & ~(Qt::WindowStaysOnBottomHint | Qt::WindowStaysOnTopHint);
  if (level == WindowLevel::Below) kept |= Qt::WindowStaysOnBottomHint;
  if (level == WindowLevel::Above) kept |= Qt::WindowStaysOnTopHint;
  if (kept == flags()) return;
  // On a mapped window Qt asks the window manager for the new state, and
  // writes the window type anew from the flags.
  setFlags(kept);
  if (fixedSizeUtility_ && handle()) X11WindowHints::markAsUtility(winId());
}

void WindowSurface::place(const QRect& geometry) {
  if (fixedSizeUtility_) {
    // Never a least size above the greatest on the way: Qt would resize
    // the window to whichever came first.
    const QSize size = geometry.size();
    if (size.width() > maximumWidth() || size.height() > maximumHeight()) {
      setMaximumSize(size);
      setMinimumSize(size);
    } else {
      setMinimumSize(size);
      setMaximumSize(size);
    }
  }
  setGeometry(geometry);
}

bool WindowSurface::startMove(QPointF pointerOnScreen) {
  // On X11 the request is made here, from the event's own position: Qt's
  // own took the pointer's place within the window for the place on the
  // screen once the pointer had left the window, and the window jumped.
  if (X11WindowHints::isX11()) {
    const QPointF device = pointerOnScreen * devicePixelRatio();
    moveAsked_ = X11WindowHints::startMove(winId(), qRound(device.x()), qRound(device.y()));
    return moveAsked_;
  }
  moveAsked_ = false;
  return startSystemMove();
}

void WindowSurface::endMove() {
  if (moveAsked_) X11WindowHints::cancelMoveNotTaken(winId());
  moveAsked_ = false;
}

void WindowSurface::present(const QImage& frame, const QRegion& damage) {
  if (!isExposed() || frame.isNull()) return;
  const QRect whole(QPoint(0, 0), size());
  if (backingStore_.size() != size()) backingStore_.resize(size());
  const QRegion region = damage.isEmpty() ? QRegion(whole) : damage & whole;
  backingStore_.beginPaint(region);
  {
    QPainter painter(backingStore_.paintDevice());
    painter.setClipRegion(region);
    // The frame holds the background already; translucent parts stay so.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(whole), frame);
  }
  backingStore_.endPaint();
  backingStore_.flush(region);
}

QAccessibleInterface* WindowSurface::accessibleRoot() const {
  return QAccessible::queryAccessibleInterface(const_cast<WindowSurface*>(this));
}

void WindowSurface::announceAccessibilityChanges() {
  if (!QAccessible::isActive()) return;
  if (auto* accessible =
          dynamic_cast<AccessibleWindow*>(QAccessible::queryAccessibleInterface(this))) {
    accessible->announceChanges();
  }
}

void WindowSurface::exposeEvent(QExposeEvent*) {
  if (!isExposed()) return;
  foundation::RunLoop::deliver([&] { owner_.surfaceExposed(); });
}

void WindowSurface::resizeEvent(QResizeEvent* event) {
  const QSize size = event->size();
  foundation::RunLoop::deliver([&] { owner_.surfaceResized(size.width(), size.height()); });
}

namespace {
Event eventFrom(Event::Type type, const QMouseEvent& event) {
  const QPointF p = event.position();
  return Event{type, {p.x(), p.y()}, static_cast<double>(event.timestamp()) / 1000.0};
}
}  // namespace

void WindowSurface::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Event pressed = eventFrom(Event::Type::MouseDown, *event);
  foundation::RunLoop::deliver([&] { owner_.sendEvent(pressed); });
}

void WindowSurface::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() == Qt::NoButton) {
    const QPointF p = event->position();
    foundation::RunLoop::deliver([&] { owner_.pointerMoved({p.x(), p.y()}); });
    return;
  }
  if (!(event->buttons() & Qt::LeftButton)) return;
  const Event dragged = eventFrom(Event::Type::MouseDragged, *event);
  foundation::RunLoop::deliver([&] { owner_.sendEvent(dragged); });
}

void WindowSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Event released = eventFrom(Event::Type::MouseUp, *event);
  foundation::RunLoop::deliver([&] { owner_.sendEvent(released); });
}

namespace {
KeyEvent::Key keyFrom(const QKeyEvent& event) {
  using Key = KeyEvent::Key;
  // Modified keys are someone else's (Ctrl+Q closes the host), but Shift+Tab.
  const auto modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (modifiers != Qt::NoModifier) return Key::Other;
  switch (event.key()) {
    case Qt::Key_Tab:
      return (event.modifiers() & Qt::ShiftModifier) ? Key::Backtab : Key::Tab;
    case Qt::Key_Backtab:
      return Key::Backtab;
    case Qt::Key_Space:
      return Key::Space;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::Return;
    case Qt::Key_Left:
      return Key::Left;
    case Qt::Key_Right:
      return Key::Right;
    case Qt::Key_Up:
      return Key::Up;
    case Qt::Key_Down:
      return Key::Down;
    case Qt::Key_PageUp:
      return Key::PageUp;
    case Qt::Key_PageDown:
      return Key::PageDown;
    case Qt::Key_Home:
      return Key::Home;
    case Qt::Key_End:
      return Key::End;
    case Qt::Key_MediaPlay:
      return Key::MediaPlay;
    case Qt::Key_MediaPause:
      return Key::MediaPause;
    case Qt::Key_MediaTogglePlayPause:
      return Key::MediaPlayPause;
    case Qt::Key_MediaNext:
      return Key::MediaNext;
    case Qt::Key_MediaPrevious:
      return Key::MediaPrevious;
    default:
      return Key::Other;
  }
}
}  // namespace

bool WindowSurface::event(QEvent* event) {
  if (event->type() == QEvent::Leave) {
    foundation::RunLoop::deliver([&] { owner_.pointerLeft(); });
  }
  return QWindow::event(event);
}

void WindowSurface::keyPressEvent(QKeyEvent* event) {
  const KeyEvent key{keyFrom(*event), event->isAutoRepeat()};
  if (key.key == KeyEvent::Key::Other) {
    event->ignore();
    return;
  }
  bool handled = false;
  foundation::RunLoop::deliver([&] { handled = owner_.sendKeyEvent(key); });
  event->setAccepted(handled);
}

}  // namespace appkit
