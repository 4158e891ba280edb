#include "host/HeadlessRun.h"

#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <cmath>
#include <memory>
#include <ostream>

#include "host/ViewDescription.h"
#include "host/WidgetHost.h"
#include "platform/appkit/Appearance.h"
#include "platform/appkit/ViewRendering.h"

namespace host {

int runHeadless(const HostOptions& options, const std::string& manifestPath, std::ostream& out,
                std::ostream& err) {
  auto window = std::make_shared<appkit::Window>();
  window->setBackingScaleFactor(options.scale);
  window->setAppearance(appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantDark));
  WidgetHost widgetHost(manifestPath, window, options.width);
  // Offscreen, the widget counts as shown from the start.
  widgetHost.widgetDidAppear();

  int status = 0;
  QTimer::singleShot(static_cast<int>(std::lround(options.after * 1000.0)), [&] {
    widgetHost.fitToContent();
    if (options.snapshotPath) {
      const QImage frame = appkit::renderViewToImage(*window->contentView(), options.scale);
      if (!frame.save(QString::fromStdString(*options.snapshotPath), "PNG")) {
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
  });
  QGuiApplication::exec();
  return status;
}

}  // namespace host
