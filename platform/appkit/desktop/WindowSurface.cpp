#include "platform/appkit/desktop/WindowSurface.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/appkit/desktop/AccessibleWindow.h"
#include "platform/appkit/desktop/KeyTranslation.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/X11WindowHints.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

namespace {

// Size hints are for a window manager or compositor; the platforms that
// have none say so on stderr at every hint given.
bool platformReadsSizeHints() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

// The owner is kept by reference and used by the event handlers, so it must outlive the surface.
WindowSurface::WindowSurface(appkit::Window& owner, bool frameless, bool translucent)
    : owner_(owner), backingStore_(this) {
  AccessibleWindow::installAccessibleWindows();
  setSurfaceType(QSurface::RasterSurface);
  Qt::WindowFlags flags = Qt::Window;
  if (frameless) flags |= Qt::FramelessWindowHint;
  setFlags(flags);
  if (translucent) {
    // Qt reads the requested format when it creates the native window, so the alpha channel has to
    // be asked for here. Starting from the present format keeps its other settings.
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
  if (fixedSizeUtility_ && platformReadsSizeHints()) {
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
    // Qt gives points while the X server counts device pixels: at a ratio of 2, (100.5, 40)
    // becomes (201, 80).
    const QPointF device = pointerOnScreen * devicePixelRatio();
    moveAsked_ = X11WindowHints::startMove(winId(), qRound(device.x()), qRound(device.y()));
    return moveAsked_;
  }
  // Off X11 there is no request of ours to cancel, so endMove will do nothing.
  moveAsked_ = false;
  return startSystemMove();
}

QPoint WindowSurface::originOnScreen() const {
  if (const auto origin = X11WindowHints::originOnScreen(winId())) {
    const double ratio = devicePixelRatio() > 0 ? devicePixelRatio() : 1.0;
    return QPoint(qRound(origin->first / ratio), qRound(origin->second / ratio));
  }
  return mapToGlobal(QPoint(0, 0));
}

QPoint WindowSurface::mapToScreen(QPointF local) const {
  return originOnScreen() + local.toPoint();
}

void WindowSurface::endMove() {
  if (moveAsked_) X11WindowHints::cancelMoveNotTaken(winId());
  moveAsked_ = false;
}

namespace {
// A region of points in the device pixels of a frame at `scale`.
QRegion devicePixels(const QRegion& points, double scale) {
  if (scale == 1.0) return points;
  QRegion pixels;
  for (const QRect& rect : points) {
    pixels += QRectF(QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale).toAlignedRect();
  }
  return pixels;
}
}  // namespace

void WindowSurface::present(const QImage& frame, const QRegion& damage) {
  if (!isExposed() || frame.isNull()) return;
  const QRect whole(QPoint(0, 0), size());
  const QRegion region = damage.isEmpty() ? QRegion(whole) : damage & whole;
  if (presenterMadeFor_ != winId() && X11WindowHints::isX11()) {
    presenterMadeFor_ = winId();
    if (!depthAsked_ || depthAsked_->window != presenterMadeFor_) {
      if (depthAsked_) X11FramePresenter::forget(*depthAsked_);
      depthAsked_ = X11FramePresenter::askDepth(presenterMadeFor_);
    }
    presenter_ = depthAsked_ ? X11FramePresenter::forWindow(*depthAsked_) : nullptr;
    depthAsked_.reset();
  }
  if (presenter_) {
    presenter_->present(frame, devicePixels(region, frame.devicePixelRatio()));
    return;
  }
  if (backingStore_.size() != size()) backingStore_.resize(size());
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
    accessible->announceChanges(
        [](QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); });
  }
}

WindowSurface::~WindowSurface() {
  if (depthAsked_) X11FramePresenter::forget(*depthAsked_);
}

void WindowSurface::showEvent(QShowEvent* event) {
  // Asked now, the depth's answer comes back while the window maps, and the
  // first frame need not wait for it.
  if (!presenter_ && !depthAsked_ && handle()) depthAsked_ = X11FramePresenter::askDepth(winId());
  QWindow::showEvent(event);
}

void WindowSurface::exposeEvent(QExposeEvent*) {
  // Qt sends this event also when the window becomes hidden; only a visible one needs a frame.
  if (!isExposed()) return;
  foundation::RunLoop::deliver([&] { owner_.surfaceExposed(); });
}

void WindowSurface::resizeEvent(QResizeEvent* event) {
  const QSize size = event->size();
  foundation::RunLoop::deliver([&] { owner_.surfaceResized(size.width(), size.height()); });
}

namespace {
// Positions stay relative to the window, and Qt's milliseconds become seconds: 2500 gives 2.5.
Event eventFrom(Event::Type type, const QMouseEvent& event) {
  const QPointF p = event.position();
  return Event{type, {p.x(), p.y()}, static_cast<double>(event.timestamp()) / 1000.0};
}
}  // namespace

void WindowSurface::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    const QPointF p = event->position();
    foundation::RunLoop::deliver([&] { owner_.showMenu({p.x(), p.y()}, false); });
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const Event pressed = eventFrom(Event::Type::MouseDown, *event);
  foundation::RunLoop::deliver([&] { owner_.sendEvent(pressed); });
}

void WindowSurface::mouseMoveEvent(QMouseEvent* event) {
  // With no button down this is hovering, which goes to pointerMoved instead of the event path. A
  // move with only other buttons held is dropped below, as their presses are.
  if (event->buttons() == Qt::NoButton) {
    const QPointF p = event->position();
    foundation::RunLoop::deliver([&] { owner_.pointerMoved({p.x(), p.y()}); });
    return;
  }
  if (!(event->buttons() & Qt::LeftButton)) return;
  const Event dragged = eventFrom(Event::Type::MouseDragged, *event);
  foundation::RunLoop::deliver([&] { owner_.sendEvent(dragged); });
}

void WindowSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends it after the second press, which went its own way already.
  if (event->button() != Qt::LeftButton) return;
  Event second = eventFrom(Event::Type::MouseDown, *event);
  second.clickCount = 2;
  foundation::RunLoop::deliver([&] { owner_.sendEvent(second); });
}

void WindowSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Event released = eventFrom(Event::Type::MouseUp, *event);
  foundation::RunLoop::deliver([&] { owner_.sendEvent(released); });
}

bool WindowSurface::event(QEvent* event) {
  if (event->type() == QEvent::Leave) {
    foundation::RunLoop::deliver([&] { owner_.pointerLeft(); });
  }
  // The base class must still see each event, since it is what calls the expose, resize, mouse and
  // key handlers.
  return QWindow::event(event);
}

void WindowSurface::keyPressEvent(QKeyEvent* event) {
  const KeyEvent key = keyEventFrom(*event);
  if (key.key == KeyEvent::Key::Other) {
    event->ignore();
    return;
  }
  bool handled = false;
  foundation::RunLoop::deliver([&] { handled = owner_.sendKeyEvent(key); });
  event->setAccepted(handled);
}

}  // namespace appkit
