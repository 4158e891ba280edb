#include "host/WindowLook.h"

#include "platform/appkit/drawing/Appearance.h"
#include "platform/foundation/RunLoop.h"

namespace host {

WindowLook::WindowLook(std::shared_ptr<appkit::Window> window, LookChoice choice)
    : window_(std::move(window)), choice_(choice) {
  choose(choice);
}

WindowLook::~WindowLook() = default;

void WindowLook::choose(LookChoice choice) {
  choice_ = choice;
  if (choice != LookChoice::Auto) {
    portal_.reset();
    apply({.dark = choice == LookChoice::Dark, .highContrast = false});
    return;
  }
  if (!portal_) {
    // The portal's answers come from Qt's event loop: delivered through the
    // run loop, the window draws the new look at once, not at the next tick.
    portal_ = std::make_unique<PortalLook>(
        QDBusConnection::sessionBus(), [this](const PortalLook::Preference& preference) {
          foundation::RunLoop::deliver([&] { apply(preference); });
        });
  }
  apply(portal_->preference());
}

bool WindowLook::chooseAndKeep(LookChoice choice, const LookSetting& kept) {
  choose(choice);
  return kept.save(choice);
}

void WindowLook::apply(const PortalLook::Preference& preference) {
  window_->setAppearance(
      appkit::Appearance::vibrantAppearance(preference.dark, preference.highContrast));
}

LookChoice chosenLook(const std::optional<LookChoice>& option, const LookSetting& kept) {
  if (option) return *option;
  return kept.load().value_or(LookChoice::Dark);
}

}  // namespace host
