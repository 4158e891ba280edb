#include "host/WindowedRun.h"

#include <signal.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "host/ApplicationIcon.h"
#include "host/Autostart.h"
#include "host/BridgeProcess.h"
#include "host/ContentFitting.h"
#include "host/FileReplacement.h"
#include "host/HandOverResponder.h"
#include "host/HostSettings.h"
#include "host/MissingHandlerNotice.h"
#include "host/ViewDescription.h"
#include "host/WidgetHost.h"
#include "host/WidgetMenu.h"
#include "host/WindowDrag.h"
#include "host/WindowLook.h"
#include "host/WindowPlace.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SignalNotifier.h"

namespace host {

namespace {

constexpr double kScreenMargin = 24.0;
// A move has ended when the window has stayed put this long.
constexpr int kMoveSettleMilliseconds = 400;

// Ctrl+Q and Escape close the widget; while its menu is open they are the
// menu's.
class CloseKeys : public QObject {
 public:
  explicit CloseKeys(const appkit::Window& window) : window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || window_.shownMenu()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrlQ = key->key() == Qt::Key_Q && (key->modifiers() & Qt::ControlModifier);
    if (!ctrlQ && key->key() != Qt::Key_Escape) return false;
    QGuiApplication::quit();
    return true;
  }

 private:
  const appkit::Window& window_;
};

// Where the window opens: where it was left, as long as that is still on a
// screen; else the top right corner of the primary screen.
appkit::Point openingPlace(const WindowPlace& place, appkit::Size size) {
  if (const auto kept = place.load()) {
    const QRect wanted(int(kept->x), int(kept->y), int(size.width), int(size.height));
    for (const QScreen* screen : QGuiApplication::screens()) {
      if (screen->availableGeometry().intersects(wanted)) return *kept;
    }
  }
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return {kScreenMargin, kScreenMargin};
  const QRect area = primary->availableGeometry();
  return {std::max<double>(area.left(), area.right() + 1 - size.width - kScreenMargin),
          area.top() + kScreenMargin};
}

}  // namespace

int runWindowed(const HostOptions& options, const std::string& manifestPath, std::ostream& err,
                SingleInstance* instance) {
  // The height follows the content; made before the first window (see there).
  ContentFitting fitting;

  auto window = std::make_shared<appkit::Window>();
  window->setTitle("vesk-today");
  window->setFrameless(true);
  // A widget on the desktop, unless asked to stay in sight as a mini player
  // (--above, or its menu's choice from an earlier run).
  window->setDesktopWidget(true);
  // Of its own size wherever it runs: tiling window managers float it.
  window->setFixedSizeUtility(true);
  const HostSettings settings(HostSettings::defaultPath());
  const bool above = options.above || settings.keepAbove().value_or(false);
  window->setLevel(above ? appkit::WindowLevel::Above : appkit::WindowLevel::Below);
  window->setIcon(applicationIcon(QGuiApplication::applicationDirPath()));
  // A look asked for is kept, so that a run from the autostart entry, which
  // names none, comes back in it.
  const LookSetting keptLook(LookSetting::defaultPath());
  WindowLook look(window, chosenLook(options.appearance, keptLook));
  if (options.appearance && !keptLook.save(*options.appearance)) {
    err << "vesk-today: cannot keep the look in " << keptLook.path() << std::endl;
  }
  WidgetHost widgetHost(manifestPath, window, options.width);
  fitting.follow(&widgetHost);

  // Before the window shows: whoever waits for it may signal at once.
  const foundation::SignalNotifier quitSignals({SIGINT, SIGTERM, SIGHUP},
                                               [](int) { QGuiApplication::quit(); });
  std::unique_ptr<foundation::SignalNotifier> describeSignal;
  if (options.describeFilePath) {
    describeSignal.reset(new foundation::SignalNotifier({SIGUSR1}, [&](int) {
      const QByteArray json = viewTreeJSON(*widgetHost.rootView(), window->backingScaleFactor());
      const auto written =
          replaceUserFile(*options.describeFilePath, std::string_view(json.data(), json.size()));
      if (!written) {
        err << "vesk-today: cannot write the view tree to " << *options.describeFilePath << ": "
            << written.error() << std::endl;
      }
    }));
  }

  // The first update request just before the window maps: it opens at the
  // height of the player's state with its first frame drawn, and the
  // desktop's first expose finds that frame ready.
  foundation::RunLoop::deliver([&] { widgetHost.widgetDidAppear(); });

  // Where the compositor alone places windows (Wayland) the place kept for
  // the sessions that let the widget place itself is neither read nor
  // overwritten with the nothing such a run knows of its own.
  const bool placesItself = appkit::Window::canPlaceWindows();
  const WindowPlace place(WindowPlace::defaultPath());
  appkit::Rect frame = window->frame();
  if (placesItself) frame.origin = openingPlace(place, frame.size);
  window->setFrame(frame);
  window->show();
  QWindow* surface = window->surface();
  if (!placesItself && options.above) {
    err << "vesk-today: --above does nothing here: Wayland lets no program keep its window "
           "above others"
        << std::endl;
  }

  // The place is kept as soon as a move ends, not only at exit: at logout
  // the X server may go first, and the widget with it.
  foundation::Point kept = frame.origin;
  const auto keepPlace = [&] {
    const foundation::Point now = window->frame().origin;
    if (!placesItself || now == kept) return;
    if (place.save(now)) {
      kept = now;
    } else {
      err << "vesk-today: cannot keep the window's place in " << place.path() << std::endl;
    }
  };
  QTimer moveSettled;
  moveSettled.setSingleShot(true);
  moveSettled.setInterval(kMoveSettleMilliseconds);
  QObject::connect(&moveSettled, &QTimer::timeout, keepPlace);

  // The desktop moves the window; the frame follows, so that a change of
  // height keeps it where the user put it.
  const auto followMove = [&] {
    appkit::Rect moved = window->frame();
    const QPoint origin = window->surface()->originOnScreen();
    moved.origin = {double(origin.x()), double(origin.y())};
    if (moved != window->frame()) window->setFrame(moved);
    if (moved.origin != kept) moveSettled.start();
  };
  QObject::connect(surface, &QWindow::xChanged, followMove);
  QObject::connect(surface, &QWindow::yChanged, followMove);

  // Shown, or shown again after being hidden or minimised: an update request.
  const auto visibility = [&](QWindow::Visibility state) {
    foundation::RunLoop::deliver([&] {
      if (state == QWindow::Hidden || state == QWindow::Minimized) {
        widgetHost.widgetDidDisappear();
      } else {
        widgetHost.widgetDidAppear();
      }
    });
  };
  QObject::connect(surface, &QWindow::visibilityChanged, visibility);
  visibility(surface->visibility());

  HandOverResponder handOver(widgetHost, look, keptLook);
  if (instance) {
    instance->onHandOver(
        [&](const std::vector<std::string>& arguments, SingleInstance::Answer answer) {
          handOver.respond(arguments, std::move(answer));
        });
  }
  const MissingHandlerNotice missingHandler(err);
  const BridgeProcess bridge(err);
  const WidgetMenu menu(
      window, [&] { return widgetHost.widgetMenuItems(); }, settings,
      Autostart(Autostart::defaultPath()), look, keptLook, [] { QGuiApplication::quit(); }, err);

  CloseKeys closeKeys(*window);
  surface->installEventFilter(&closeKeys);
  WindowDrag drag(window);
  surface->installEventFilter(&drag);

  const int status = QGuiApplication::exec();
  if (instance) instance->onHandOver({});
  // quit() has closed the surface, so its position is Qt's guess by now:
  // the place is the frame's, which followed every move.
  keepPlace();
  window->hide();
  return status;
}

}  // namespace host
