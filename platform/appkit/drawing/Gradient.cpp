/*
 * Turns a list of colours and an angle into a Qt linear gradient and fills a rectangle with it.
 * The fill goes straight to the current context's painter, so the context's own fill colour plays
 * no part and translucent colours combine by whatever composition mode the painter has.
 */
#include "platform/appkit/drawing/Gradient.h"

#include <cmath>
#include <numbers>

#include <QLinearGradient>
#include <QPainter>

#include "platform/appkit/drawing/GraphicsContext.h"

namespace appkit {

Gradient::Gradient(std::vector<Color> colors) : colors_(std::move(colors)) {}

double Gradient::locationOfColor(std::size_t index) const {
  // Keeps the divisor below from being zero or wrapping round; three colours land at 0, 0.5 and 1.
  if (colors_.size() < 2) return 0.0;
  return static_cast<double>(index) / static_cast<double>(colors_.size() - 1);
}

void Gradient::drawInRect(const foundation::Rect& rect, double angle) const {
  auto* context = GraphicsContext::currentContext();
  if (!context || colors_.empty() || rect.isEmpty()) return;

  // The gradient line runs through the centre along the angle, long enough
  // that its ends touch the rectangle's far corners.
  const double radians = angle * std::numbers::pi / 180.0;
  const double dx = std::cos(radians);
  const double dy = std::sin(radians);
  // A 100 by 50 rectangle gives 50 at 0 degrees and 25 at 90.
  const double half = (std::abs(rect.width() * dx) + std::abs(rect.height() * dy)) / 2.0;
  const QPointF centre(rect.midX(), rect.midY());
  QLinearGradient gradient(centre - QPointF(dx, dy) * half, centre + QPointF(dx, dy) * half);
  if (colors_.size() == 1) {
    gradient.setColorAt(0.0, colors_.front().qcolor());
    gradient.setColorAt(1.0, colors_.front().qcolor());
  } else {
    for (std::size_t i = 0; i < colors_.size(); ++i) {
      gradient.setColorAt(locationOfColor(i), colors_[i].qcolor());
    }
  }
  context->graphicsPort()->fillRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height()),
                                    QBrush(gradient));
}

}  // namespace appkit
