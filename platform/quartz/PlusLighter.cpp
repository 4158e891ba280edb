/*
 * Draws vibrant content into a transparent image of its own, then blends that image as a whole, so
 * overlapping shapes inside it meet each other normally before they meet the backdrop.
 */
#include "platform/quartz/PlusLighter.h"

#include <QImage>
#include <QPainter>

namespace quartz {

void drawVibrant(QPainter& painter, const QRectF& bounds, VibrancyBlend blend,
                 const std::function<void(QPainter&)>& draw) {
  QRectF area = painter.hasClipping() ? painter.clipBoundingRect().intersected(bounds) : bounds;
  if (area.isEmpty()) return;
  const double scale = painter.device()->devicePixelRatio();
  // Grown outward to whole pixels, so the image's size in points matches its pixels exactly: at
  // scale 2, a left edge at 10.3 becomes pixel 20, which is 10 points.
  const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect();
  area = QRectF(QPointF(pixels.topLeft()) / scale, QSizeF(pixels.size()) / scale);
  QImage group(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  group.setDevicePixelRatio(scale);
  group.fill(Qt::transparent);
  {
    // The block ends this painter before the image is drawn from.
    QPainter groupPainter(&group);
    groupPainter.setRenderHints(painter.renderHints());
    groupPainter.translate(-area.x(), -area.y());
    groupPainter.setClipRect(area);
    draw(groupPainter);
  }
  drawVibrant(painter, area, blend, group);
}

void drawVibrant(QPainter& painter, const QRectF& bounds, VibrancyBlend blend,
                 const QImage& image) {
  // Only the mode changes: set back by hand, without saving the painter's
  // whole state for it.
  const QPainter::CompositionMode before = painter.compositionMode();
  painter.setCompositionMode(blend == VibrancyBlend::Multiply ? QPainter::CompositionMode_Multiply
                                                              : QPainter::CompositionMode_Plus);
  painter.drawImage(bounds, image);
  painter.setCompositionMode(before);
}

}  // namespace quartz
