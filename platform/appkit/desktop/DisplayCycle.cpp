#include "platform/appkit/desktop/DisplayCycle.h"

#include <algorithm>
#include <memory>

#include "platform/appkit/desktop/Window.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

DisplayCycle& DisplayCycle::shared() {
  static DisplayCycle cycle;
  return cycle;
}

DisplayCycle::DisplayCycle() {
  observer_ = foundation::RunLoop::addObserver([this] { run(); });
}

void DisplayCycle::addWindow(Window* window) {
  windows_.push_back(window);
}

void DisplayCycle::removeWindow(Window* window) {
  std::erase(windows_, window);
}

void DisplayCycle::run() {
  // A window's views may close another window: walk a copy, and only the
  // windows still open.
  const auto windows = windows_;
  for (Window* window : windows) {
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) continue;
    // Held while it displays, if something holds it at all.
    const auto keep = window->weak_from_this().lock();
    window->displayIfNeeded();
  }
}

}  // namespace appkit
