#pragma once

#include <cstdint>
#include <optional>
#include <utility>

class QIcon;
struct xcb_connection_t;

namespace appkit {

// The EWMH requests that Qt does not make itself, sent on the application's
// X connection. Every call does nothing off X11 (Wayland, off screen).
class X11WindowHints {
 public:
  // For a window not yet mapped: on every workspace (sticky, on desktop
  // 0xFFFFFFFF), and out of the taskbar and the pager, which window managers
  // also leave out of their window switchers. Qt adds its own states (above,
  // below) to these when it maps the window.
  static void markAsDesktopWidget(std::uintptr_t window);
  // For a window not yet mapped: a small utility window
  // (_NET_WM_WINDOW_TYPE_UTILITY, then _NORMAL for a window manager that
  // knows no utilities), which tiling window managers float. Qt writes the
  // type anew whenever the window's flags change: mark it again after.
  static void markAsUtility(std::uintptr_t window);
  // Whether another mapped window of the X server lies over some of the
  // window's top-level frame (popups and tooltips, which come and go, aside).
  // None off X11, and under XWayland, whose X server knows nothing of the
  // compositor's own windows.
  static std::optional<bool> isCovered(std::uintptr_t window);
  // Whether the application runs on X11.
  static bool isX11();
  // The application's X connection; null off X11.
  static xcb_connection_t* connection();
  // The window's _NET_WM_ICON, in every size `icon` has, each size converted
  // and sent on its own, a band of rows at a time: Qt's own gathers every
  // size converted into one list first, over a megabyte at a moment for a
  // 256-pixel icon. A null icon takes the property away.
  static void setIcon(std::uintptr_t window, const QIcon& icon);
  // Asks the window manager to move the window with the pointer, which is at
  // (rootX, rootY) on the screen in device pixels with the left button down;
  // false when no window manager offers to (_NET_WM_MOVERESIZE).
  static bool startMove(std::uintptr_t window, int rootX, int rootY);
  // At the release of the button that asked for a move: ends that move if
  // the window manager has not taken it over (it holds no grab of the
  // pointer), since one that takes it over after the release would carry
  // the window along until the next click. Cancelling a finished move does
  // nothing.
  static void cancelMoveNotTaken(std::uintptr_t window);
  // Where the window's top-left corner is on the screen, in device pixels,
  // as the X server has it; none off X11.
  static std::optional<std::pair<int, int>> originOnScreen(std::uintptr_t window);
};

}  // namespace appkit
