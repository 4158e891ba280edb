// Puts frames onto a real window through X11FramePresenter, for the test
// that reads them back from the display server: a whole frame taller than
// one request carries, then a rectangle narrower than the frame. Prints
// "same" when every pixel the server holds is the frame's, else "differ"
// with the first pixel that is not, or "none" when no presenter could be
// made for the window.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <iostream>

#include "platform/appkit/desktop/X11FramePresenter.h"

namespace {
QRgb pattern(int x, int y, int seed) {
  return qRgb((x * 5 + seed) & 255, (y * 3) & 255, (x * 7 + y * 11 + seed) & 255);
}

void paint(QImage& frame, const QRect& rect, int seed) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) frame.setPixel(x, y, pattern(x, y, seed));
  }
}

// The first pixel the window holds that the frame does not, as "x y".
std::string firstDifference(xcb_connection_t* connection, xcb_window_t window,
                            const QImage& frame) {
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(connection,
                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                        frame.width(), frame.height(), ~0u),
                          nullptr);
  if (!image) return "unreadable";
  const auto* pixels = reinterpret_cast<const quint32*>(xcb_get_image_data(image));
  std::string found;
  for (int y = 0; y < frame.height() && found.empty(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      if ((pixels[y * frame.width() + x] & 0xffffff) != (frame.pixel(x, y) & 0xffffff)) {
        found = std::to_string(x) + " " + std::to_string(y);
        break;
      }
    }
  }
  free(image);
  return found;
}
}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QWindow window;
  window.setSurfaceType(QSurface::RasterSurface);
  window.setFlags(Qt::Window | Qt::FramelessWindowHint);
  // 200 pixels by 300: 240,000 bytes, several requests' worth.
  window.setGeometry(20, 20, 200, 300);
  window.show();

  QTimer exposed;
  QObject::connect(&exposed, &QTimer::timeout, [&] {
    if (!window.isExposed()) return;
    exposed.stop();
    const auto asked = appkit::X11FramePresenter::askDepth(window.winId());
    auto presenter = asked ? appkit::X11FramePresenter::forWindow(*asked) : nullptr;
    if (!presenter) {
      std::cout << "none" << std::endl;
      app.exit(1);
      return;
    }
    QImage frame(200, 300, QImage::Format_ARGB32_Premultiplied);
    paint(frame, frame.rect(), 0);
    presenter->present(frame, QRegion(frame.rect()));
    const QRect narrow(13, 101, 57, 41);
    paint(frame, narrow, 90);
    presenter->present(frame, QRegion(narrow));
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const std::string difference =
        firstDifference(x11->connection(), static_cast<xcb_window_t>(window.winId()), frame);
    std::cout << (difference.empty() ? "same" : "differ " + difference) << std::endl;
    app.exit(0);
  });
  exposed.start(10);
  return app.exec();
}
