#pragma once

#include <QRectF>
#include <functional>

class QImage;
class QPainter;

namespace quartz {

// Vibrancy: what `draw` paints inside `bounds` (in the painter's space) is
// drawn on its own, at the painter's device density, and then added onto what
// lies behind it, so it takes on the light of the background. Only the part the
// painter's clip lets through is drawn, which for a huge layer is a small part.
void drawPlusLighter(QPainter& painter, const QRectF& bounds,
                     const std::function<void(QPainter&)>& draw);

// The same for content already drawn into `image`, shown over `bounds`.
void drawPlusLighter(QPainter& painter, const QRectF& bounds, const QImage& image);

}  // namespace quartz
