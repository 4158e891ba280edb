#pragma once

#include <memory>
#include <vector>

#include "platform/appkit/View.h"

namespace appkit {

// Keeps the layer tree of a view tree in step with the views: each
// layer-backed view's layer sits in the layer of its nearest layer-backed
// ancestor, at the view's presentation frame, hidden when the view or an
// ancestor is, vibrant when the view allows it.
class ViewLayers {
 public:
  // Brings the layers below `root` in step; `rootLayer` is where the
  // layer-backed views nearest to `root` go (root's own layer, or one that
  // stands in for it).
  static void bringInStep(View& root, quartz::Layer& rootLayer);
  // Whether a view of the tree is moving, or a layer of it animating.
  static bool isAnimating(View& root);
  // Whether a view of the tree moves in an animation group: its frame, not
  // a layer's transform, changes every frame.
  static bool isAnimatingFrames(View& root);

 private:
  // `offset`: where `view`'s top-left lies in the enclosing layer.
  static void walk(View& view, quartz::Layer& enclosing, Point offset, bool hiddenAbove,
                   quartz::VibrancyBlend blend,
                   std::vector<std::shared_ptr<quartz::Layer>>& sublayers);
};

}  // namespace appkit
