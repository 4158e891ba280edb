#pragma once

#include <QImage>

#include "platform/appkit/View.h"

class QPainter;

namespace appkit {

// Draws a view tree the plain way: each visible view through its drawRect,
// in its own coordinates (unflipped unless the view is flipped), clipped to
// its bounds; hidden views and everything inside them are skipped; subviews
// are cut off at a view's bounds where it clips. Views are drawn in the
// window's appearance when in a window, else in the one current at the
// start, and the current appearance is as before afterwards.

// A new transparent image of the view's size at `scale` device pixels per point.
QImage renderViewToImage(View& view, double scale);
// Into an existing image whose device pixel ratio is the scale; the image is
// cleared first.
void renderViewIntoImage(View& view, QImage& image);
// Through a painter whose user space has the view's top-left at its origin,
// in points, y down.
void drawViewHierarchy(View& view, QPainter& painter, double scale);

}  // namespace appkit
