/*
 * Builds the window's menu from the state of the moment and carries out what is picked in it. The
 * constructor hands the window a callback to items(), which reads the window's level, the
 * autostart entry and the look, and binds each of those entries to a method that changes what it
 * read. A level or look that cannot be saved still applies for this run; the failure goes to the
 * error stream.
 */
#include "host/WidgetMenu.h"

#include <ostream>
#include <sstream>

namespace host {

WidgetMenu::WidgetMenu(std::shared_ptr<appkit::Window> window, Items widgetItems,
                       HostSettings settings, Autostart autostart, WindowLook& look,
                       LookSetting keptLook, std::function<void()> quit, std::ostream& err)
    : window_(std::move(window)),
      widgetItems_(std::move(widgetItems)),
      settings_(std::move(settings)),
      autostart_(std::move(autostart)),
      look_(look),
      keptLook_(std::move(keptLook)),
      quit_(std::move(quit)),
      err_(err) {
  window_->setMenuProvider([this] { return items(); });
}

WidgetMenu::~WidgetMenu() {
  // The provider and the entries of an open menu hold a bare this, and the window is shared and
  // may live on, so both go before the members do.
  window_->closeMenu();
  window_->setMenuProvider({});
}

std::vector<appkit::MenuItem> WidgetMenu::items() const {
  using appkit::MenuItem;
  std::vector<MenuItem> items = widgetItems_ ? widgetItems_() : std::vector<MenuItem>();
  if (!items.empty()) items.push_back(MenuItem::separator());
  // Each the opposite of how things stand as the menu opens. Wayland lets
  // no program keep its window above others: there the choice is left out.
  if (appkit::Window::canPlaceWindows()) {
    // The state is copied into the action, so a pick flips what the check showed: with above true
    // it calls keepAbove(false).
    const bool above = window_->level() == appkit::WindowLevel::Above;
    items.push_back(
        MenuItem::check("Keep above other windows", above, [this, above] { keepAbove(!above); }));
  }
  const bool atLogin = autostart_.isOn();
  items.push_back(
      MenuItem::check("Start at login", atLogin, [this, atLogin] { startAtLogin(!atLogin); }));
  items.push_back(MenuItem::separator());
  const struct {
    const char* title;
    LookChoice choice;
  } looks[] = {{"Dark look", LookChoice::Dark},
               {"Light look", LookChoice::Light},
               {"The desktop's look", LookChoice::Auto}};
  for (const auto& look : looks) {
    // The choice is copied, since the looks array is gone by the time an entry is picked.
    items.push_back(MenuItem::check(look.title, look_.choice() == look.choice,
                                    [this, choice = look.choice] { wearLook(choice); }));
  }
  items.push_back(MenuItem::separator());
  items.push_back(MenuItem::command("Quit", [this] { quit_(); }));
  return items;
}

void WidgetMenu::keepAbove(bool above) const {
  window_->setLevel(above ? appkit::WindowLevel::Above : appkit::WindowLevel::Below);
  if (!settings_.setKeepAbove(above)) {
    err_ << "vesk-today: cannot keep the choice in " << settings_.path() << std::endl;
  }
}

void WidgetMenu::wearLook(LookChoice choice) const {
  if (!look_.chooseAndKeep(choice, keptLook_)) {
    err_ << "vesk-today: cannot keep the look in " << keptLook_.path() << std::endl;
  }
}

void WidgetMenu::startAtLogin(bool on) const {
  // What it did is the menu's check; only what failed is said.
  std::ostringstream done;
  if (on) {
    autostart_.turnOnForThisProgram(done, err_);
  } else {
    autostart_.turnOff(done, err_);
  }
}

}  // namespace host
