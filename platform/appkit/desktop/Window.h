#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QIcon>
#include <QImage>

#include "platform/appkit/Event.h"
#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/View.h"
#include "platform/appkit/WindowContext.h"
#include "platform/appkit/desktop/MenuItem.h"
#include "platform/appkit/desktop/Screen.h"
#include "platform/appkit/desktop/WindowLevel.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/quartz/Compositor.h"

namespace foundation {
class Timer;
}

namespace appkit {

class Control;
class MenuWindow;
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
class Window : public std::enable_shared_from_this<Window>, public WindowContext {
 public:
  static constexpr double kFrameInterval = 1.0 / 60.0;

  Window();
  ~Window() override;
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
  double backingScaleFactor() const override;
  // Puts the window on a screen of that density that no desktop shows, as
  // off-screen rendering and tests want.
  void setBackingScaleFactor(double scale);

  // The appearance the window's views are drawn in; null means whatever is
  // current when drawing starts, on the host's dark panel. Its palette gives
  // the window's panel and tooltips; a change draws everything again at the
  // next frame, without touching what animates.
  std::shared_ptr<Appearance> appearance() const override { return appearance_; }
  void setAppearance(std::shared_ptr<Appearance> appearance);
  // How its vibrant views meet the panel: added, unless the look is light.
  quartz::VibrancyBlend vibrancyBlend() const override;

  // The location is in content view coordinates (y down). The second press
  // of a double click (clickCount 2) goes to the view under the pointer
  // unless it is a control, which had that press as a press of its own.
  void sendEvent(const Event& event);

  // --- tooltips ---
  // The pointer moved over the window with no button down (content
  // coordinates) or left it. Resting a moment on a view that has a tooltip
  // shows it beside the pointer; moving to another view, leaving,
  // pressing, a key or moving the window takes it away.
  void pointerMoved(Point location);
  void pointerLeft();
  static constexpr double kToolTipDelay = 0.6;
  // The tooltip's window while one is shown; null otherwise.
  ToolTipWindow* shownToolTip() const;

  // --- the window's own menu ---
  // The items it shows, asked for each time it opens: a right click, the
  // Menu key or Shift+F10. No items, no menu.
  using MenuProvider = std::function<std::vector<MenuItem>()>;
  void setMenuProvider(MenuProvider provider) { menuProvider_ = std::move(provider); }
  // Opens it at `location` (content coordinates), in the window's
  // appearance and on its screen; from the keyboard the first item is
  // highlighted. Only a shown window has a menu.
  void showMenu(Point location, bool fromKeyboard);
  // The open menu's window; null while none is open.
  MenuWindow* shownMenu() const;
  void closeMenu();

  // --- screen readers ---
  // What the window's accessible says beside its title; asked afresh each
  // time. Empty for nothing.
  std::string accessibilityDescription() const {
    return accessibilityDescription_ ? accessibilityDescription_() : std::string();
  }
  void setAccessibilityDescriptionProvider(std::function<std::string()> provider) {
    accessibilityDescription_ = std::move(provider);
  }

  // --- the keyboard ---
  // Tab and Shift+Tab move the focus along the key view loop; the Menu key
  // and Shift+F10 open the window's menu; any other key goes to the focused
  // control, and, when that does not act on it, to the shown controls' key
  // equivalents. While the menu is open every key is the menu's. False when
  // nothing acted on it.
  bool sendKeyEvent(const KeyEvent& event);
  // The control with the keyboard focus; null when none has it.
  std::shared_ptr<Control> firstResponder() const { return firstResponder_.lock(); }
  bool isFirstResponder(const View& view) const override;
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
  // Where it stays among the desktop's windows; at once while shown.
  WindowLevel level() const { return level_; }
  void setLevel(WindowLevel level);
  // A small utility window of its own fixed size: its type says so on X11
  // (_NET_WM_WINDOW_TYPE_UTILITY) and its least size equals its greatest
  // everywhere (X11's size hints, xdg-shell's min and max size), the terms
  // in which tiling window managers and compositors float a window at its
  // own size. The size still follows setFrame. Takes effect at show().
  bool isFixedSizeUtility() const { return fixedSizeUtility_; }
  void setFixedSizeUtility(bool utility) { fixedSizeUtility_ = utility; }
  // Whether the program puts its windows where it wants and reads where
  // they are: not on Wayland, where only the compositor knows.
  static bool canPlaceWindows();
  // Asks to come to the front with the keyboard focus, as far as the window
  // manager lets it (Wayland raises no window at a program's request).
  void orderFront();
  // Whether the window has the keyboard focus.
  bool isKeyWindow() const;
  // Whether another window lies over some of it; none where the window
  // system does not say (see X11WindowHints::isCovered).
  std::optional<bool> isCovered() const;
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
  // The view under a point (or the nearest one holding it) with a tooltip
  // to give, or null.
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
  bool translucent_ = false;  // the surface's panel, once shown
  Point pointer_;
  std::shared_ptr<foundation::Timer> toolTipTimer_;
  std::weak_ptr<View> toolTipView_;
  std::unique_ptr<ToolTipWindow> toolTip_;
  MenuProvider menuProvider_;
  std::unique_ptr<MenuWindow> menu_;
  std::function<std::string()> accessibilityDescription_;
  WindowLevel level_ = WindowLevel::Normal;
  bool desktopWidget_ = false;
  bool fixedSizeUtility_ = false;
  QIcon icon_;
  bool iconGiven_ = true;  // nothing to give yet
  // Last, so it goes first: its events reach back into the window.
  std::unique_ptr<WindowSurface> surface_;
};

}  // namespace appkit
