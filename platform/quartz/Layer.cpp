/*
 * Keeps the state of a layer tree and records which parts of it have gone stale. Setters ignore an
 * equal value; otherwise they store the new one and raise version counters, from the layer itself
 * up to the root when its inside changed, or from its superlayer up when only its placement did.
 * Animations are stamped with the media time they start at and pruned when read, so a plain query
 * can also raise the counters of the layers above.
 */
#include "platform/quartz/Layer.h"

#include <algorithm>

#include "platform/foundation/Clock.h"

namespace quartz {

namespace {
double mediaTime() {
  return foundation::Clock::current().monotonicNow();
}

// The bounding box, not an exact union: (0, 0, 10, 10) and (90, 90, 10, 10) give (0, 0, 100, 100).
// An empty rectangle adds nothing, so its origin cannot stretch the result.
Rect unite(const Rect& a, const Rect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  const double x0 = std::min(a.minX(), b.minX());
  const double y0 = std::min(a.minY(), b.minY());
  return Rect(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}
}  // namespace

Layer::~Layer() {
  // A sublayer held elsewhere outlives this layer and goes on as the root of its own subtree.
  for (const auto& sublayer : sublayers_) sublayer->superlayer_.reset();
}

void Layer::setBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  const bool resized = bounds.size != bounds_.size;
  bounds_ = bounds;
  // Must follow the store above, as it marks the new size. A changed origin alone marks nothing
  // for display but still changes the subtree.
  if (resized) setNeedsDisplay();
  subtreeChanged();
}

void Layer::setPosition(Point position) {
  if (position == position_) return;
  position_ = position;
  placementChanged();
}

Rect Layer::frame() const {
  return Rect(position_.x - bounds_.width() / 2.0, position_.y - bounds_.height() / 2.0,
              bounds_.width(), bounds_.height());
}

void Layer::setFrame(const Rect& frame) {
  // The bounds' origin is kept and the position is the centre: (10, 20, 100, 40) sets the size to
  // 100 by 40 and the position to (60, 40).
  setBounds(Rect(bounds_.x(), bounds_.y(), frame.width(), frame.height()));
  setPosition(Point{frame.midX(), frame.midY()});
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
  if (!layer || layer.get() == this) return;
  // Taken out first, even from this very layer, so that it is listed once; adding a present
  // sublayer again brings it to the front.
  layer->removeFromSuperlayer();
  sublayers_.push_back(layer);
  layer->superlayer_ = weak_from_this();
  subtreeChanged();
}

void Layer::setSublayers(const std::vector<std::shared_ptr<Layer>>& layers) {
  if (layers == sublayers_) return;
  // Layers that stay lose their link too, so the loop below does not take this layer for their
  // former parent. For one listed twice it does: the earlier entry is erased and the last place
  // counts.
  for (const auto& old : sublayers_) old->superlayer_.reset();
  sublayers_.clear();
  for (const auto& layer : layers) {
    if (!layer || layer.get() == this) continue;
    if (auto former = layer->superlayer()) {
      std::erase(former->sublayers_, layer);
      former->subtreeChanged();
    }
    sublayers_.push_back(layer);
    layer->superlayer_ = weak_from_this();
  }
  subtreeChanged();
}

void Layer::removeFromSuperlayer() {
  auto parent = superlayer();
  if (!parent) return;
  std::erase_if(parent->sublayers_,
                [this](const std::shared_ptr<Layer>& l) { return l.get() == this; });
  superlayer_.reset();
  parent->subtreeChanged();
}

void Layer::setTransform(const Transform3D& transform) {
  if (transform == transform_) return;
  transform_ = transform;
  placementChanged();
}

void Layer::setMasksToBounds(bool masks) {
  if (masks == masksToBounds_) return;
  masksToBounds_ = masks;
  subtreeChanged();
}

void Layer::setShouldRasterize(bool rasterize) {
  if (rasterize == shouldRasterize_) return;
  shouldRasterize_ = rasterize;
  // Lets go of the bitmap. The reset version is 0, which no layer has, as the counters start at 1.
  if (!rasterize) raster_ = RasterCache{};
  placementChanged();
}

void Layer::setRasterizationScale(double scale) {
  if (scale == rasterizationScale_) return;
  rasterizationScale_ = scale;
  placementChanged();
}

void Layer::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  placementChanged();
}

void Layer::setOpacity(float opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  placementChanged();
}

void Layer::setVibrant(bool vibrant) {
  if (vibrant == vibrant_) return;
  vibrant_ = vibrant;
  placementChanged();
}

void Layer::setVibrancyBlend(VibrancyBlend blend) {
  if (blend == vibrancyBlend_) return;
  vibrancyBlend_ = blend;
  placementChanged();
}

void Layer::setDelegate(LayerDelegate* delegate) {
  if (delegate == delegate_) return;
  delegate_ = delegate;
  setNeedsDisplay();
}

void Layer::setNeedsDisplay() {
  setNeedsDisplayInRect(Rect(0, 0, bounds_.width(), bounds_.height()));
}

void Layer::setNeedsDisplayInRect(const Rect& rect) {
  const Rect clipped = rect.intersection(Rect(0, 0, bounds_.width(), bounds_.height()));
  if (clipped.isEmpty()) return;
  // Earlier requests are kept by growing one box around them all; a rectangle wholly outside the
  // bounds has already returned without raising a version.
  needsDisplayRect_ = unite(needsDisplayRect_, clipped);
  subtreeChanged();
}

void Layer::subtreeChanged() {
  for (Layer* layer = this; layer; layer = layer->superlayer_.lock().get()) {
    ++layer->subtreeVersion_;
  }
}

void Layer::placementChanged() {
  // The layer's own counter stays as it is, so a bitmap of its inside is still current; a root has
  // no one to tell.
  if (auto parent = superlayer()) parent->subtreeChanged();
}

void Layer::addAnimation(const std::shared_ptr<BasicAnimation>& animation, const std::string& key) {
  if (!animation) return;
  // A copy, as the caller may go on changing its own object.
  auto copy = std::make_shared<BasicAnimation>(*animation);
  const RunningAnimation running{key, std::move(copy), mediaTime()};
  const auto it = std::find_if(animations_.begin(), animations_.end(),
                               [&](const RunningAnimation& a) { return a.key == key; });
  // Replacing in place keeps the animation's rank, which counts when several drive the transform:
  // the last in the list wins.
  if (it != animations_.end()) {
    *it = running;
  } else {
    animations_.push_back(running);
  }
  placementChanged();
}

void Layer::removeAnimationForKey(const std::string& key) {
  const auto removed =
      std::erase_if(animations_, [&](const RunningAnimation& a) { return a.key == key; });
  if (removed) placementChanged();
}

void Layer::removeAllAnimations() {
  if (animations_.empty()) return;
  animations_.clear();
  placementChanged();
}

void Layer::removeFinishedAnimations(double now) {
  // A hair of slack: a clock summed from frame intervals lands a rounding
  // error short of the end it was woken for.
  const auto removed = std::erase_if(animations_, [now](const RunningAnimation& a) {
    // An animation of length 0.25 begun at 10 is dropped from 10.25 less 1e-9 on.
    return now >= a.beginTime + a.animation->duration() - 1e-9;
  });
  if (removed) placementChanged();
}

std::shared_ptr<BasicAnimation> Layer::animationForKey(const std::string& key) {
  removeFinishedAnimations(mediaTime());
  for (const auto& a : animations_) {
    if (a.key == key) return a.animation;
  }
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() {
  removeFinishedAnimations(mediaTime());
  std::vector<std::string> keys;
  for (const auto& a : animations_) keys.push_back(a.key);
  return keys;
}

Transform3D Layer::presentationTransform() {
  const double now = mediaTime();
  removeFinishedAnimations(now);
  // Each value is worked out from the layer's own transform, not from the animation before it, so
  // they do not add up.
  Transform3D shown = transform_;
  for (const auto& a : animations_) {
    if (a.animation->keyPath() == "transform")
      shown = a.animation->valueAt(now - a.beginTime, transform_);
  }
  return shown;
}

Transform3D Layer::presentationTransform(double pixelsPerPoint) {
  const double now = mediaTime();
  removeFinishedAnimations(now);
  Transform3D shown = transform_;
  for (const auto& a : animations_) {
    if (a.animation->keyPath() == "transform")
      shown = a.animation->steppedValueAt(now - a.beginTime, transform_, pixelsPerPoint);
  }
  return shown;
}

std::optional<Layer::PresentationChange> Layer::nextPresentationChangeInTree(
    double pixelsPerPoint) {
  const double now = mediaTime();
  removeFinishedAnimations(now);
  std::optional<PresentationChange> earliest;
  const auto consider = [&earliest](const PresentationChange& change) {
    // On a tie the first found stays, and its period with it: this layer's animations come before
    // those below.
    if (!earliest || change.time < earliest->time) earliest = change;
  };
  for (const auto& a : animations_) {
    const auto step = a.animation->nextStepAfter(now - a.beginTime, transform_, pixelsPerPoint);
    // The step counts from the animation's start: 0.3 into one begun at 5 becomes 5.3, which can
    // be compared across layers.
    consider({a.beginTime + step.elapsed, step.period});
  }
  for (const auto& sublayer : sublayers_) {
    if (const auto change = sublayer->nextPresentationChangeInTree(pixelsPerPoint)) {
      consider(*change);
    }
  }
  return earliest;
}

bool Layer::isAnimating() {
  removeFinishedAnimations(mediaTime());
  return !animations_.empty();
}

bool Layer::isAnimatingInTree() {
  if (isAnimating()) return true;
  return std::any_of(sublayers_.begin(), sublayers_.end(),
                     [](const std::shared_ptr<Layer>& l) { return l->isAnimatingInTree(); });
}

}  // namespace quartz
