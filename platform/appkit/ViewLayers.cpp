/*
 * Walks a view tree depth first and rebuilds the sublayer lists to match it. Each layer met starts
 * a fresh list and origin for what lies below it, while a view without a layer hands its parent's
 * list, its own offset and the hidden state on down. The walk also drops frame animations that are
 * over; the two queries count one as running for as long as the view holds it.
 */
#include "platform/appkit/ViewLayers.h"

#include <algorithm>
#include <vector>

#include "platform/appkit/WindowContext.h"

namespace appkit {

namespace {
// The smallest rectangle covering both: x 0 to 50 and x 100 to 150 give x 0, width 150.
Rect unite(const Rect& a, const Rect& b) {
  const double x0 = std::min(a.minX(), b.minX());
  const double y0 = std::min(a.minY(), b.minY());
  return Rect(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}
}  // namespace

void ViewLayers::bringInStep(View& root, quartz::Layer& rootLayer) {
  std::vector<std::shared_ptr<quartz::Layer>> sublayers;
  const auto window = root.windowContext();
  const auto blend = window ? window->vibrancyBlend() : quartz::VibrancyBlend::PlusLighter;
  walk(root, rootLayer, Point{0, 0}, false, blend, sublayers);
  rootLayer.setSublayers(sublayers);
}

void ViewLayers::walk(View& view, quartz::Layer& enclosing, Point offset, bool hiddenAbove,
                      quartz::VibrancyBlend blend,
                      std::vector<std::shared_ptr<quartz::Layer>>& sublayers) {
  for (const auto& subview : view.subviews()) {
    View& s = *subview;
    const Rect shown = s.presentationFrame();
    const Point origin{offset.x + shown.x(), offset.y + shown.y()};
    const bool hidden = hiddenAbove || s.isHidden();
    if (s.frameAnimation_) {
      // The whole path of the move, in the layer the view draws into.
      const Rect path = unite(s.frameAnimation_->from, s.frame());
      // Without a layer the view is painted into the enclosing one, so the place it left needs
      // repainting as well as the new one.
      if (!s.layer()) {
        enclosing.setNeedsDisplayInRect(
            Rect(offset.x + path.x(), offset.y + path.y(), path.width(), path.height()));
      }
      // Dropped only after the invalidation above, so the step that finds the move over still
      // repaints its path.
      if (!s.isAnimatingFrame()) s.frameAnimation_.reset();
    }
    if (auto layer = s.layer()) {
      layer->setFrame(Rect(origin.x, origin.y, shown.width(), shown.height()));
      layer->setHidden(hidden);
      layer->setVibrant(s.allowsVibrancy());
      layer->setVibrancyBlend(blend);
      sublayers.push_back(layer);
      std::vector<std::shared_ptr<quartz::Layer>> own;
      // Frames below are relative to this layer, so the offset restarts at zero; the hidden state
      // restarts too, being set on the layer itself.
      walk(s, *layer, Point{0, 0}, false, blend, own);
      layer->setSublayers(own);
    } else {
      // Layers deeper down join the same list, so they need the summed offset and the hidden state
      // of the views skipped here.
      walk(s, enclosing, origin, hidden, blend, sublayers);
    }
  }
}

bool ViewLayers::isAnimating(View& root) {
  if (root.frameAnimation_) return true;
  if (auto layer = root.layer(); layer && layer->isAnimating()) return true;
  for (const auto& subview : root.subviews()) {
    if (isAnimating(*subview)) return true;
  }
  return false;
}

bool ViewLayers::isAnimatingFrames(View& root) {
  if (root.frameAnimation_) return true;
  for (const auto& subview : root.subviews()) {
    if (isAnimatingFrames(*subview)) return true;
  }
  return false;
}

}  // namespace appkit
