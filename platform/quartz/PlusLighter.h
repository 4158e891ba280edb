#pragma once

#include <QRectF>
#include <functional>

class QImage;
class QPainter;

namespace quartz {

// How vibrant content meets what lies behind it. A dark look adds its light
// to the backdrop (black adds nothing); a light look cannot add light, so it
// multiplies, taking light away (white takes nothing).
enum class VibrancyBlend { PlusLighter, Multiply };

// Vibrancy: what `draw` paints inside `bounds` (in the painter's space) is
// drawn on its own, at the painter's device density, and then blended onto
// what lies behind it, so it takes on the light of the background. Only the
// part the painter's clip lets through is drawn, which for a huge layer is a
// small part.
void drawVibrant(QPainter& painter, const QRectF& bounds, VibrancyBlend blend,
                 const std::function<void(QPainter&)>& draw);

// The same for content already drawn into `image`, shown over `bounds`.
void drawVibrant(QPainter& painter, const QRectF& bounds, VibrancyBlend blend, const QImage& image);

}  // namespace quartz
