#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/desktop/Window.h"
#include "platform/foundation/SignalNotifier.h"

namespace host {

class WidgetHost;

// The signals a windowed run answers, caught from the moment it is made:
// before the window shows, since whoever waits for it may signal at once.
// SIGINT, SIGTERM and SIGHUP quit the event loop, so the run ends in order
// and keeps the window's place; SIGUSR1, with a path to describe into
// (--describe-file), writes the view tree there.
class WindowedSignals {
 public:
  WindowedSignals(const std::optional<std::string>& describeFilePath, const WidgetHost& widgetHost,
                  const appkit::Window& window, std::ostream& err);

 private:
  void describe() const;

  const std::string describeFilePath_;
  const WidgetHost& widgetHost_;
  const appkit::Window& window_;
  std::ostream& err_;
  const foundation::SignalNotifier quit_;
  std::unique_ptr<foundation::SignalNotifier> describe_;
};

}  // namespace host
