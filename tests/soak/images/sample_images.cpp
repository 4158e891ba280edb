// Writes the artwork the soak and the whole-process figures put in the
// container: small good covers in PNG and JPEG, and a 3000 by 3000 JPEG cover
// with detail in it, so that it is as costly to decode as a photograph.
//
//   vesk_sample_images DIR

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>

namespace {

QImage cover(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, side, side);
  gradient.setColorAt(0, QColor(40, 90, 160));
  gradient.setColorAt(1, QColor(220, 120, 60));
  painter.fillRect(image.rect(), gradient);
  // Fine lines defeat the compression a flat picture would get.
  painter.setPen(QColor(250, 250, 250, 120));
  for (int i = 0; i < side; i += 7) painter.drawLine(0, i, side - i, side);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "Usage: vesk_sample_images DIR\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  const bool ok = cover(64).save(dir + "/good.png", "PNG") &&
                  cover(64).save(dir + "/good.jpg", "JPEG", 90) &&
                  cover(3000).save(dir + "/cover3000.jpg", "JPEG", 90);
  return ok ? 0 : 1;
}
