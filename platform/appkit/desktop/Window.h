#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QIcon>
#include <QImage>

#include "platform/appkit/Event.h"
#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/View.h"
#include "platform/appkit/desktop/Screen.h"
#include "platform/appkit/desktop/WindowLevel.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/quartz/Compositor.h"

namespace foundation {
class Timer;
}

namespace appkit {

class Control;
class ToolTipWindow;
class WindowSurface;

// A window: it owns the content view, lays it out and composites it into
// frames, and routes mouse events. A press goes to the view under the
// pointer; the drags and the release that follow go to that same view,
// wherever the pointer is.
//
// Frames follow change: after each thing the run loop delivers, a window
// whose views need layout or display lays out and produces one frame;
// while something animates it asks for frames, at most 60 a second, and a
// layer moved by an animation only as often as it reaches the next whole
// device pixel; with nothing changing it asks for none. currentFrame() is the latest frame,
// shown or not.
class Window : public std::enable_shared_from_this<Window> {
 public:
  static constexpr double kFrameInterval = 1.0 / 60.0;

  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  std::shared_ptr<View> contentView() const { return contentView_; }
  // The content view fills the window's frame and is given a layer, the
  // root of the window's layer tree. The window must be held by a
  // std::shared_ptr.
  void setContentView(const std::shared_ptr<View>& view);

  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame);

  // The screen that shows the window; null while it is on none.
  std::shared_ptr<Screen> screen() const { return screen_; }
  void setScreen(std::shared_ptr<Screen> screen);
  // Device pixels per point: the screen's; 1.0 while on no screen.
  double backingScaleFactor() const;
  // Puts the window on a screen of that density that no desktop shows, as
  // off-screen rendering and tests want.
  void setBackingScaleFactor(double scale);

  // The appearance the window's views are drawn in; null means whatever is
  // current when drawing starts.
  std::shared_ptr<Appearance> appearance() const { return appearance_; }
  void setAppearance(std::shared_ptr<Appearance> appearance) {
    appearance_ = std::move(appearance);
  }

  // The location is in content view coordinates (y down).
  void sendEvent(const Event& event);

  // --- tooltips ---
  // The pointer moved over the window with no button down (content
  // coordinates) or left it. Resting a moment on a text field that has a
  // tooltip shows it beside the pointer; moving to another view, leaving,
  // pressing, a key or moving the window takes it away.
  void pointerMoved(Point location);
  void pointerLeft();
  static constexpr double kToolTipDelay = 0.6;
  // The tooltip's window while one is shown; null otherwise.
  ToolTipWindow* shownToolTip() const;

  // --- the keyboard ---
  // Tab and Shift+Tab move the focus along the key view loop; any other key
  // goes to the focused control, and, when that does not act on it, to the
  // shown controls' key equivalents. False when nothing acted on it.
  bool sendKeyEvent(const KeyEvent& event);
  // The control with the keyboard focus; null when none has it.
  std::shared_ptr<Control> firstResponder() const { return firstResponder_.lock(); }
  // Null takes the focus away; a control that does not accept it is refused.
  bool makeFirstResponder(const std::shared_ptr<Control>& control);
  void selectNextKeyView();
  void selectPreviousKeyView();
  // The shown controls that take the focus, in Tab's order: each chain of
  // nextKeyView links from its first control, in the tree's order, then the
  // controls no link reaches.
  std::vector<std::shared_ptr<Control>> keyViewLoop() const;

  // --- frames ---
  // Lays out what needs it and, when something changed and the pacing
  // allows, produces a frame. The display cycle calls it.
  void displayIfNeeded();
  // The latest frame, at the backing scale; null before the first.
  const QImage& currentFrame() const { return compositor_.frame(); }
  // The part of it the latest frame drew, in points.
  QRegion lastFrameDamage() const { return compositor_.lastDamage(); }
  // The host's background behind the views: what vibrant views blend with.
  QColor backgroundColor() const { return compositor_.backgroundColor(); }
  void setBackgroundColor(const QColor& color);
  std::uint64_t framesProduced() const { return compositor_.framesProduced(); }
  // Frame timers made (a repeating one serves a whole pass).
  std::uint64_t frameRequests() const { return frameRequests_; }

  // --- on the desktop ---
  std::string title() const { return title_; }
  void setTitle(const std::string& title);
  // Without the desktop's title bar and border; takes effect at show().
  bool isFrameless() const { return frameless_; }
  void setFrameless(bool frameless) { frameless_ = frameless; }
  // Where it stays among the desktop's windows; takes effect at show().
  WindowLevel level() const { return level_; }
  void setLevel(WindowLevel level) { level_ = level; }
  // On every workspace and out of the taskbar, the pager and the window
  // switcher, as a widget on the desktop is; takes effect at show(). Only X11
  // lets a window ask for this: Wayland's shell keeps it an ordinary window.
  bool isDesktopWidget() const { return desktopWidget_; }
  void setDesktopWidget(bool widget) { desktopWidget_ = widget; }
  // The picture the desktop shows for the window (its _NET_WM_ICON on X11).
  // The surface gets it once its first frame is on the screen: sending the
  // pictures costs that frame nothing.
  void setIcon(const QIcon& icon);
  // Gives the window its surface on the desktop, sized from the content view
  // while the frame is empty, and shows it. Its background is translucent
  // where the desktop composites and opaque dark where it does not.
  void show();
  void hide();
  bool isVisible() const;
  // The desktop's window, once shown; null before.
  WindowSurface* surface() const { return surface_.get(); }

 private:
  friend class WindowSurface;
  // Asks the run loop for a wake-up at `when` (monotonic seconds), and every
  // `period` after it while the same wake-ups are asked for; 0 for once.
  void wakeForFrameAt(double when, double period);
  void cancelFrameWakeUp();
  struct FrameWakeUp {
    double time;
    double period;
  };
  void surfaceExposed();
  void giveIconOnceDrawn();
  void surfaceResized(int width, int height);
  void surfaceScreenChanged(QScreen* screen);
  // A focused control that was hidden hands the focus to the control shown
  // in its place (pause for play), or to none.
  void keepFocusOnShownControl();
  void showToolTipIfResting();
  void hideToolTip();
  // The text field under a point with a tooltip to show, or null.
  std::shared_ptr<View> toolTipOwnerAt(Point location) const;

  std::shared_ptr<View> contentView_;
  std::weak_ptr<View> mouseTarget_;
  std::weak_ptr<Control> firstResponder_;
  Rect frame_;
  std::shared_ptr<Screen> screen_;
  std::shared_ptr<Appearance> appearance_;
  quartz::Compositor compositor_;
  double lastFrameTime_ = -1.0;
  std::shared_ptr<foundation::Timer> frameTimer_;
  std::uint64_t frameRequests_ = 0;
  std::string title_;
  bool frameless_ = false;
  Point pointer_;
  std::shared_ptr<foundation::Timer> toolTipTimer_;
  std::weak_ptr<View> toolTipView_;
  std::unique_ptr<ToolTipWindow> toolTip_;
  WindowLevel level_ = WindowLevel::Normal;
  bool desktopWidget_ = false;
  QIcon icon_;
  bool iconGiven_ = true;  // nothing to give yet
  // Last, so it goes first: its events reach back into the window.
  std::unique_ptr<WindowSurface> surface_;
};

}  // namespace appkit
