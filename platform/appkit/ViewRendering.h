#pragma once

#include <QImage>

#include "platform/appkit/View.h"

class QPainter;

namespace appkit {

// Draws a view tree through its layers, as a window shows it: each visible
// view through its drawRect, in its own coordinates (unflipped unless the
// view is flipped), clipped to its bounds, at its presentation frame; hidden
// views and everything inside them are skipped; layers place, clip, move
// and cache what their views draw. Views are drawn in the window's
// appearance when in a window, else in the one current at the start, and
// the current appearance is as before afterwards.

// A new transparent image of the view's size at `scale` device pixels per point.
QImage renderViewToImage(View& view, double scale);
// Into an existing image whose device pixel ratio is the scale; the image is
// cleared first.
void renderViewIntoImage(View& view, QImage& image);
// Through a painter whose user space has the view's top-left at its origin,
// in points, y down, and whose device's pixel ratio is the scale.
void drawViewHierarchy(View& view, QPainter& painter);

}  // namespace appkit
