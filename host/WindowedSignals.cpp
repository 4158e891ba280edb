/*
 * Ties process signals to the running widget: three end Qt's event loop, and SIGUSR1, when a path
 * was given, writes out the view tree through describe().
 */
#include "host/WindowedSignals.h"

#include <signal.h>

#include <QGuiApplication>
#include <ostream>
#include <string_view>

#include "host/FileReplacement.h"
#include "host/ViewDescription.h"
#include "host/WidgetHost.h"

namespace host {

WindowedSignals::WindowedSignals(const std::optional<std::string>& describeFilePath,
                                 const WidgetHost& widgetHost, const appkit::Window& window,
                                 std::ostream& err)
    : describeFilePath_(describeFilePath.value_or("")),
      widgetHost_(widgetHost),
      window_(window),
      err_(err),
      quit_({SIGINT, SIGTERM, SIGHUP}, [](int) { QGuiApplication::quit(); }) {
  // Without a path describe_ stays null and no notifier for SIGUSR1 is made here.
  if (describeFilePath) {
    describe_ = std::make_unique<foundation::SignalNotifier>(std::initializer_list<int>{SIGUSR1},
                                                             [this](int) { describe(); });
  }
}

void WindowedSignals::describe() const {
  const QByteArray json = viewTreeJSON(*widgetHost_.rootView(), window_.backingScaleFactor());
  // The string_view borrows json's bytes, so json must outlive the call; a failed write is
  // reported and the run goes on.
  const auto written =
      replaceUserFile(describeFilePath_, std::string_view(json.data(), json.size()));
  if (!written) {
    err_ << "vesk-today: cannot write the view tree to " << describeFilePath_ << ": "
         << written.error() << std::endl;
  }
}

}  // namespace host
