#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "host/Autostart.h"
#include "host/HostSettings.h"
#include "host/WindowLook.h"
#include "platform/appkit/desktop/MenuItem.h"
#include "platform/appkit/desktop/Window.h"

namespace host {

// The widget's own menu on its window: the widget's items first (which
// player it shows), then "Keep above other windows", "Start at login", the
// three looks, and "Quit". Made afresh each time it opens, so that every check shows how
// things stand then; a choice takes effect at once and lasts.
class WidgetMenu {
 public:
  using Items = std::function<std::vector<appkit::MenuItem>()>;

  // Becomes `window`'s menu until it goes. `widgetItems` may give none;
  // `quit` ends the program. What cannot be done goes to `err` in a line.
  WidgetMenu(std::shared_ptr<appkit::Window> window, Items widgetItems, HostSettings settings,
             Autostart autostart, WindowLook& look, LookSetting keptLook,
             std::function<void()> quit, std::ostream& err);
  ~WidgetMenu();
  WidgetMenu(const WidgetMenu&) = delete;
  WidgetMenu& operator=(const WidgetMenu&) = delete;

  std::vector<appkit::MenuItem> items() const;

  // Where the window stays: above the others, or below them as a widget on
  // the desktop; applied at once and remembered for the next start.
  void keepAbove(bool above) const;
  void startAtLogin(bool on) const;
  void wearLook(LookChoice choice) const;

 private:
  std::shared_ptr<appkit::Window> window_;
  Items widgetItems_;
  HostSettings settings_;
  Autostart autostart_;
  WindowLook& look_;
  LookSetting keptLook_;
  std::function<void()> quit_;
  std::ostream& err_;
};

}  // namespace host
