/*
 * Paints a track's cover from its two colours and its motif, and can encode the result as an image
 * file in memory. The gradient goes down first, because the motif is translucent white and lets it
 * show through.
 */
#include "player/Artwork.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace player {

namespace {

// Takes 0xRRGGBB, so 0x3366CC gives 51, 102, 204; higher bits are masked off.
QColor color(unsigned rgb) {
  return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

void drawMotif(QPainter& painter, Track::Motif motif) {
  const double size = kArtworkSize;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 70));
  switch (motif) {
    case Track::Motif::Circles:
      // The discs share a centre and overlap, so the white builds up inward from one coat to five.
      for (int ring = 5; ring >= 1; --ring) {
        const double radius = size * 0.09 * ring;
        painter.drawEllipse(QPointF(size * 0.62, size * 0.4), radius, radius);
      }
      break;
    case Track::Motif::Stripes:
      // The turn is about the top left corner and stays on the painter, so the stripes start left
      // of the image and run past its right, and nothing drawn afterwards would be upright.
      painter.rotate(-30);
      for (int stripe = -4; stripe < 8; ++stripe) {
        painter.drawRect(QRectF(-size, stripe * size * 0.18, size * 3, size * 0.07));
      }
      break;
    case Track::Motif::Waves:
      for (int wave = 0; wave < 5; ++wave) {
        QPainterPath path(QPointF(0, size));
        for (int x = 0; x <= kArtworkSize; x += 5) {
          path.lineTo(x, size * (0.3 + 0.13 * wave) + std::sin(x / size * 6.28 + wave) * 18);
        }
        path.lineTo(size, size);
        painter.drawPath(path);
      }
      break;
    case Track::Motif::Grid:
      for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 6; ++column) {
          // Squares fill 0.25 to 0.65 of their cell: row 2, column 4 leaves remainder 1, hence
          // 0.35.
          const double side = size / 6 * (0.25 + 0.1 * ((row + column) % 5));
          painter.drawRoundedRect(QRectF((column + 0.5) * size / 6 - side / 2,
                                         (row + 0.5) * size / 6 - side / 2, side, side),
                                  side / 4, side / 4);
        }
      }
      break;
  }
}

}  // namespace

QImage drawArtwork(const Track& track) {
  QImage image(kArtworkSize, kArtworkSize, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 0, kArtworkSize);
  gradient.setColorAt(0, color(track.topColor));
  gradient.setColorAt(1, color(track.bottomColor));
  painter.fillRect(image.rect(), gradient);
  drawMotif(painter, track.motif);
  painter.end();
  return image;
}

QByteArray encodedArtwork(const Track& track) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const bool png = track.artworkFormat == Track::ArtworkFormat::PNG;
  // A quality of -1 leaves PNG at its default; a failed save gives an empty array, not partial
  // bytes.
  if (!drawArtwork(track).save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 90)) return {};
  return bytes;
}

}  // namespace player
