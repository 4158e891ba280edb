#include "host/HeadlessRun.h"

#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <cmath>
#include <memory>
#include <ostream>

#include "host/ViewDescription.h"
#include "host/WidgetHost.h"
#include "host/WindowLook.h"
#include "platform/foundation/RunLoop.h"

namespace host {

int runHeadless(const HostOptions& options, const std::string& manifestPath, std::ostream& out,
                std::ostream& err) {
  auto window = std::make_shared<appkit::Window>();
  window->setBackingScaleFactor(options.scale);
  // A snapshot shows the look the window would have, and keeps nothing.
  const WindowLook look(window,
                        chosenLook(options.appearance, LookSetting(LookSetting::defaultPath())));
  WidgetHost widgetHost(manifestPath, window, options.width);
  // Offscreen, the widget counts as shown from the start.
  widgetHost.widgetDidAppear();

  int status = 0;
  const auto finish = [&] {
    // A frame the display cycle held back for its pace is out by now.
    foundation::RunLoop::deliver([] {});
    if (options.snapshotPath) {
      const QImage& frame = window->currentFrame();
      if (frame.isNull() || !frame.save(QString::fromStdString(*options.snapshotPath), "PNG")) {
        err << "vesk-today: cannot write the snapshot to " << *options.snapshotPath << '\n';
        status = 1;
      }
    }
    if (options.describe) {
      const QByteArray json = viewTreeJSON(*widgetHost.rootView(), options.scale);
      out.write(json.constData(), json.size());
      out.flush();
    }
    QGuiApplication::quit();
  };
  QTimer::singleShot(static_cast<int>(std::lround(options.after * 1000.0)), [&] {
    foundation::RunLoop::deliver([&] { widgetHost.fitToContent(); });
    QTimer::singleShot(static_cast<int>(std::ceil(2000.0 * appkit::Window::kFrameInterval)),
                       finish);
  });
  QGuiApplication::exec();
  return status;
}

}  // namespace host
