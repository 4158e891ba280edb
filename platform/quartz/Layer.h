#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "platform/foundation/Geometry.h"
#include "platform/quartz/BasicAnimation.h"
#include "platform/quartz/LayerDelegate.h"
#include "platform/quartz/PlusLighter.h"
#include "platform/quartz/Transform3D.h"

namespace quartz {

using foundation::Point;
using foundation::Rect;
using foundation::Size;

// A rectangle of a layer tree that the compositor turns into pixels. Its
// space is y down: `position` is where the centre of `bounds` lies in the
// superlayer, and `transform` applies about that centre. Its content is
// drawn by its delegate when it needs display; a rasterized layer is kept,
// with everything below it, as one bitmap at its rasterization scale.
class Layer : public std::enable_shared_from_this<Layer> {
 public:
  static std::shared_ptr<Layer> layer() { return std::shared_ptr<Layer>(new Layer()); }
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // --- geometry ---
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point position() const { return position_; }
  void setPosition(Point position);
  // The untransformed rectangle in the superlayer: bounds' size about position.
  Rect frame() const;
  void setFrame(const Rect& frame);

  // --- the tree; a superlayer holds its sublayers, back to front ---
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(const std::shared_ptr<Layer>& layer);
  // Replaces the sublayers, taking each new one out of its former superlayer.
  void setSublayers(const std::vector<std::shared_ptr<Layer>>& layers);
  void removeFromSuperlayer();
  std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }

  // --- how it is composited ---
  const Transform3D& transform() const { return transform_; }
  void setTransform(const Transform3D& transform);
  // Sublayers are cut off at the bounds.
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks);
  bool shouldRasterize() const { return shouldRasterize_; }
  void setShouldRasterize(bool rasterize);
  // Device pixels per point of the rasterized bitmap.
  double rasterizationScale() const { return rasterizationScale_; }
  void setRasterizationScale(double scale);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  float opacity() const { return opacity_; }
  void setOpacity(float opacity);
  // Blended with the backdrop (lighter where it is light) rather than laid
  // over it; see the architecture notes on vibrancy.
  bool isVibrant() const { return vibrant_; }
  void setVibrant(bool vibrant);
  // How a vibrant layer is blended: added in a dark look, multiplied in a light one.
  VibrancyBlend vibrancyBlend() const { return vibrancyBlend_; }
  void setVibrancyBlend(VibrancyBlend blend);

  // --- content ---
  // Not owned: a delegate that goes away first sets it to null.
  LayerDelegate* delegate() const { return delegate_; }
  void setDelegate(LayerDelegate* delegate);
  void setNeedsDisplay();
  // `rect` in the layer's own space.
  void setNeedsDisplayInRect(const Rect& rect);
  bool needsDisplay() const { return !needsDisplayRect_.isEmpty(); }
  // The part that needs drawing, in the layer's space; empty when none.
  Rect needsDisplayRect() const { return needsDisplayRect_; }

  // --- animations; media time is Clock::current().monotonicNow() ---
  // Starts a copy of `animation` now, under `key`; an animation already under
  // that key is replaced. The copy is what animationForKey returns.
  void addAnimation(const std::shared_ptr<BasicAnimation>& animation, const std::string& key);
  // Stops the animation under `key` at once; nothing when there is none.
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();
  std::shared_ptr<BasicAnimation> animationForKey(const std::string& key);
  std::vector<std::string> animationKeys();
  // The transform as shown now: the running "transform" animation's value,
  // or the layer's own once it has ended.
  Transform3D presentationTransform();
  // The same as drawn at `pixelsPerPoint`: a move in whole device-pixel steps
  // (BasicAnimation::steppedValueAt).
  Transform3D presentationTransform(double pixelsPerPoint);
  // When the transform drawn at that density next changes, in this layer or
  // below it, in media time, with the step length of the animation that
  // changes it (0 when it changes continuously); none while none animates.
  struct PresentationChange {
    double time;
    double period;
  };
  std::optional<PresentationChange> nextPresentationChangeInTree(double pixelsPerPoint);
  // Whether an animation of this layer is still running now.
  bool isAnimating();
  // Whether this layer or one below it is animating.
  bool isAnimatingInTree();

 private:
  friend class Compositor;
  friend struct LayerCache;
  Layer() = default;

  struct RunningAnimation {
    std::string key;
    std::shared_ptr<BasicAnimation> animation;
    double beginTime;
  };
  // Animations that have ended are removed, as they are when read.
  void removeFinishedAnimations(double now);
  // What this layer's subtree looks like inside its own bounds changed: the
  // bitmaps of it and of rasterized layers above it are out of date.
  void subtreeChanged();
  // This layer moved or changed in its superlayer: only those above care.
  void placementChanged();

  Rect bounds_;
  Point position_;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::weak_ptr<Layer> superlayer_;
  Transform3D transform_;
  bool masksToBounds_ = false;
  bool shouldRasterize_ = false;
  double rasterizationScale_ = 1.0;
  bool hidden_ = false;
  float opacity_ = 1.0f;
  bool vibrant_ = false;
  VibrancyBlend vibrancyBlend_ = VibrancyBlend::PlusLighter;
  LayerDelegate* delegate_ = nullptr;
  Rect needsDisplayRect_;
  std::vector<RunningAnimation> animations_;

  // The compositor's bookkeeping.
  std::uint64_t subtreeVersion_ = 1;
  struct RasterCache {
    QImage bitmap;
    double scale = 0.0;
    std::uint64_t subtreeVersion = 0;
  } raster_;
};

}  // namespace quartz
