#pragma once

#include <QBackingStore>
#include <QImage>
#include <QRegion>
#include <QWindow>
#include <memory>
#include <optional>

#include "platform/appkit/desktop/WindowLevel.h"
#include "platform/appkit/desktop/X11FramePresenter.h"

namespace appkit {

class Window;

// The desktop's window that shows a Window's frames: a raster QWindow
// without widgets. What the desktop does to it (exposing, resizing, moving
// it to another screen, the mouse) reaches the Window as deliveries of the
// run loop, so the display cycle follows each; so do the keys the window's
// views act on.
class WindowSurface : public QWindow {
 public:
  WindowSurface(appkit::Window& owner, bool frameless, bool translucent);
  ~WindowSurface() override;

  // Before the surface is first shown: where it stays among the desktop's
  // windows, whether it is a widget on the desktop and whether it is a
  // fixed-size utility (see Window).
  void setDesktopRole(WindowLevel level, bool desktopWidget, bool fixedSizeUtility);
  // Where it stays among the desktop's windows, at once while shown.
  void setLevel(WindowLevel level);
  // Its place and size; a fixed-size utility's least and greatest sizes
  // follow, so that the window manager keeps it at that size.
  void place(const QRect& geometry);

  // Asks the window manager to move the window with the pointer, now at
  // `pointerOnScreen` (global, in points) with the left button down; false
  // where there is no window manager to ask.
  bool startMove(QPointF pointerOnScreen);
  // Called at the release of the button that started a move: a window
  // manager that has not taken the move over by then is told to drop it
  // (one that takes it over late would carry the window to the next click).
  void endMove();

  // Where its top-left corner is on the screen, in points. On X11 the
  // server is asked: Qt's own idea of it may stay at 0,0 when a window
  // manager reparents the window just as it maps.
  QPoint originOnScreen() const;
  // A point of the window (points) on the screen.
  QPoint mapToScreen(QPointF local) const;

  // Copies the damaged part (in points) of the frame onto the desktop: on
  // X11 straight from the frame (X11FramePresenter), elsewhere through a
  // backing store.
  void present(const QImage& frame, const QRegion& damage);
  appkit::Window& owner() const { return owner_; }
  // Tells screen readers, when one listens, what the last frame changed.
  void announceAccessibilityChanges();
  // What screen readers see of the window (an AccessibleWindow): without it
  // the application lists no windows.
  QAccessibleInterface* accessibleRoot() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Also the pointer leaving, which a QWindow has no handler of its own for.
  bool event(QEvent* event) override;

 private:
  // Qualified: inside a QWindow, "Window" names a kind of surface.
  appkit::Window& owner_;
  QBackingStore backingStore_;
  // Made at the first frame the window shows, from the depth asked as it
  // was shown, and again should the native window change; none where the
  // backing store must do.
  std::unique_ptr<X11FramePresenter> presenter_;
  std::optional<X11FramePresenter::DepthQuery> depthAsked_;
  WId presenterMadeFor_ = 0;
  bool moveAsked_ = false;
  bool fixedSizeUtility_ = false;
};

}  // namespace appkit
