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
#include "host/ContentFitting.h"
#include "host/FileReplacement.h"
#include "host/MissingHandlerNotice.h"
#include "host/ViewDescription.h"
#include "host/WidgetHost.h"
#include "host/WindowDrag.h"
#include "host/WindowPlace.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SignalNotifier.h"

namespace host {

namespace {

constexpr double kScreenMargin = 24.0;
// A move has ended when the window has stayed put this long.
constexpr int kMoveSettleMilliseconds = 400;

// Ctrl+Q and Escape close the widget.
class CloseKeys : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrlQ = key->key() == Qt::Key_Q && (key->modifiers() & Qt::ControlModifier);
    if (!ctrlQ && key->key() != Qt::Key_Escape) return false;
    QGuiApplication::quit();
    return true;
  }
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
  // A widget on the desktop, unless asked to stay in sight as a mini player.
  window->setDesktopWidget(true);
  window->setLevel(options.above ? appkit::WindowLevel::Above : appkit::WindowLevel::Below);
  window->setIcon(applicationIcon(QGuiApplication::applicationDirPath()));
  window->setAppearance(appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantDark));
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

  const WindowPlace place(WindowPlace::defaultPath());
  appkit::Rect frame = window->frame();
  frame.origin = openingPlace(place, frame.size);
  window->setFrame(frame);
  window->show();
  QWindow* surface = window->surface();

  // The place is kept as soon as a move ends, not only at exit: at logout
  // the X server may go first, and the widget with it.
  foundation::Point kept = frame.origin;
  const auto keepPlace = [&] {
    const foundation::Point now = window->frame().origin;
    if (now == kept) return;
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
    moved.origin = {double(surface->x()), double(surface->y())};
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

  if (instance) {
    instance->onHandOver([&] {
      surface->raise();
      surface->requestActivate();
    });
  }
  const MissingHandlerNotice missingHandler(err);

  CloseKeys closeKeys;
  surface->installEventFilter(&closeKeys);
  WindowDrag drag(window);
  surface->installEventFilter(&drag);

  const int status = QGuiApplication::exec();
  if (instance) instance->onHandOver({});
  followMove();
  keepPlace();
  window->hide();
  return status;
}

}  // namespace host
