#include "host/WindowedRun.h"

#include <QGuiApplication>
#include <memory>
#include <ostream>
#include <vector>

#include "host/ApplicationIcon.h"
#include "host/Autostart.h"
#include "host/BridgeProcess.h"
#include "host/ContentFitting.h"
#include "host/HandOverResponder.h"
#include "host/HostSettings.h"
#include "host/MissingHandlerNotice.h"
#include "host/PlaceKeeping.h"
#include "host/SurfaceWiring.h"
#include "host/WidgetHost.h"
#include "host/WidgetMenu.h"
#include "host/WindowLook.h"
#include "host/WindowedSignals.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/foundation/RunLoop.h"

namespace host {

namespace {

// The widget's window before it shows: frameless, of its own size, and a
// widget on the desktop below the others, unless asked to stay in sight as a
// mini player (--above, or its menu's choice from an earlier run).
std::shared_ptr<appkit::Window> makeWidgetWindow(const HostOptions& options,
                                                 const HostSettings& settings) {
  auto window = std::make_shared<appkit::Window>();
  window->setTitle("vesk-today");
  window->setFrameless(true);
  window->setDesktopWidget(true);
  // Of its own size wherever it runs: tiling window managers float it.
  window->setFixedSizeUtility(true);
  const bool above = options.above || settings.keepAbove().value_or(false);
  window->setLevel(above ? appkit::WindowLevel::Above : appkit::WindowLevel::Below);
  window->setIcon(applicationIcon(QGuiApplication::applicationDirPath()));
  return window;
}

// A later vesk-today that hands over to this one, through `instance` when
// there is one, is answered by `responder`.
void answerHandOvers(SingleInstance* instance, HandOverResponder& responder) {
  if (!instance) return;
  instance->onHandOver(
      [&responder](const std::vector<std::string>& arguments, SingleInstance::Answer answer) {
        responder.respond(arguments, std::move(answer));
      });
}

}  // namespace

int runWindowed(const HostOptions& options, const std::string& manifestPath, std::ostream& err,
                SingleInstance* instance) {
  // The height follows the content; made before the first window (see there).
  ContentFitting fitting;
  const HostSettings settings(HostSettings::defaultPath());
  const auto window = makeWidgetWindow(options, settings);
  // A look asked for is kept, so that a run from the autostart entry, which
  // names none, comes back in it.
  const LookSetting keptLook(LookSetting::defaultPath());
  WindowLook look(window, chosenLook(options.appearance, keptLook));
  if (options.appearance && !keptLook.save(*options.appearance)) {
    err << "vesk-today: cannot keep the look in " << keptLook.path() << std::endl;
  }
  WidgetHost widgetHost(manifestPath, window, options.width);
  fitting.follow(&widgetHost);
  const WindowedSignals answered(options.describeFilePath, widgetHost, *window, err);

  // The first update request just before the window maps: it opens at the
  // height of the player's state with its first frame drawn, and the
  // desktop's first expose finds that frame ready.
  foundation::RunLoop::deliver([&] { widgetHost.widgetDidAppear(); });
  PlaceKeeping place(window, err);
  window->show();
  if (!place.placesItself() && options.above) {
    err << "vesk-today: --above does nothing here: Wayland lets no program keep its window "
           "above others"
        << std::endl;
  }
  place.followMoves();
  const SurfaceWiring surface(window, widgetHost);

  HandOverResponder handOver(widgetHost, look, keptLook);
  answerHandOvers(instance, handOver);
  const MissingHandlerNotice missingHandler(err);
  const BridgeProcess bridge(err);
  const WidgetMenu menu(
      window, [&] { return widgetHost.widgetMenuItems(); }, settings,
      Autostart(Autostart::defaultPath()), look, keptLook, [] { QGuiApplication::quit(); }, err);

  const int status = QGuiApplication::exec();
  if (instance) instance->onHandOver({});
  // quit() has closed the surface, so its position is Qt's guess by now:
  // the place is the frame's, which followed every move.
  place.keep();
  window->hide();
  return status;
}

}  // namespace host
