#pragma once

#include "platform/foundation/Geometry.h"

class QPainter;

namespace quartz {

class Layer;

// What draws a layer's content: a view, for the layer that backs it.
class LayerDelegate {
 public:
  virtual ~LayerDelegate() = default;
  // The painter's user space is the layer's bounds, in points, y down, with
  // the bounds' top-left at the origin, and is clipped to `dirtyRect` (in the
  // same space), the part that needs drawing.
  virtual void drawLayer(Layer& layer, QPainter& painter, const foundation::Rect& dirtyRect) = 0;
};

}  // namespace quartz
