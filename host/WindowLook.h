#pragma once

#include <memory>

#include "host/LookSetting.h"
#include "host/PortalLook.h"
#include "platform/appkit/desktop/Window.h"

namespace host {

// Keeps a window in the look chosen: the dark or the light one as they are,
// or with auto the desktop's preference, from the portal's first answer on
// and live after it (the dark look until then, and for good without a
// portal). Only auto goes near the session bus.
class WindowLook {
 public:
  WindowLook(std::shared_ptr<appkit::Window> window, LookChoice choice);
  ~WindowLook();
  WindowLook(const WindowLook&) = delete;
  WindowLook& operator=(const WindowLook&) = delete;

  LookChoice choice() const { return choice_; }
  void choose(LookChoice choice);
  // Chooses, and keeps the choice for later runs; false when it cannot be
  // kept (the window wears it all the same).
  bool chooseAndKeep(LookChoice choice, const LookSetting& kept);

 private:
  void apply(const PortalLook::Preference& preference);

  std::shared_ptr<appkit::Window> window_;
  LookChoice choice_;
  std::unique_ptr<PortalLook> portal_;
};

// The look for this run: the option, else what was kept, else dark.
LookChoice chosenLook(const std::optional<LookChoice>& option, const LookSetting& kept);

}  // namespace host
