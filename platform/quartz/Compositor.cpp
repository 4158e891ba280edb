#include "platform/quartz/Compositor.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "platform/quartz/PlusLighter.h"

namespace quartz {

// The compositor's bookkeeping kept on each layer.
struct LayerCache {
  static Layer::RasterCache& raster(Layer& layer) { return layer.raster_; }
  static std::uint64_t subtreeVersion(const Layer& layer) { return layer.subtreeVersion_; }
  static void displayed(Layer& layer) { layer.needsDisplayRect_ = Rect(); }
};

// What a frame's damage leaves out: a layer whose subtree lies wholly
// outside the damage's bounding rectangle is not drawn at all, before any of
// the painter's state is saved for it (its pixels would all be clipped away).
struct FrameCulling {
  const Compositor::Snapshots& snapshots;
  QRectF damage;  // the bounding rectangle, in the frame
  bool skips(const Layer& layer) const {
    const Compositor::Snapshot* shown = Compositor::find(snapshots, &layer);
    // A point more on each side: no edge drawn smooth reaches past that.
    return shown && !shown->subtreeRect.adjusted(-1, -1, 1, 1).intersects(damage);
  }
};

namespace {
// One count for all compositors in the process; it rises when a bitmap is drawn anew, not when a
// cached one is reused.
std::uint64_t rasterizationCount = 0;

QRectF boundsRect(const Layer& layer) {
  return QRectF(layer.bounds().x(), layer.bounds().y(), layer.bounds().width(),
                layer.bounds().height());
}

// From the layer's own space to its superlayer's, at its presentation
// transform as drawn at `scale` (a move stands on whole device pixels).
QTransform localToParent(Layer& layer, double scale) {
  // The centre of the bounds goes to the origin first, so the transform acts about the centre, and
  // the position then says where that centre lands. With bounds of 100 by 40 at (0, 0), position
  // (200, 50) and no transform, the top left corner lands at (150, 30).
  const Rect b = layer.bounds();
  const QTransform centre =
      QTransform::fromTranslate(-(b.x() + b.width() / 2.0), -(b.y() + b.height() / 2.0));
  const QTransform place = QTransform::fromTranslate(layer.position().x, layer.position().y);
  return centre * layer.presentationTransform(scale).toQTransform() * place;
}

// Rounds outwards to whole units, so partly covered edges are included: x from 0.5 to 10.5 becomes
// 0 to 11.
QRegion alignedRegion(const QRectF& rect) {
  return rect.isEmpty() ? QRegion() : QRegion(rect.toAlignedRect());
}

std::size_t bitmapBytes(const Layer& layer, double scale) {
  const double width = std::ceil(layer.bounds().width() * scale);
  const double height = std::ceil(layer.bounds().height() * scale);
  if (width <= 0 || height <= 0) return 0;
  // Four bytes per pixel, multiplied as doubles so that a huge layer is capped at SIZE_MAX instead
  // of wrapping round to a small size. A layer of 100 by 50 points at scale 2 takes 80000 bytes.
  const double bytes = width * height * 4.0;
  return bytes > static_cast<double>(SIZE_MAX) ? SIZE_MAX : static_cast<std::size_t>(bytes);
}

void drawLayer(Layer& layer, QPainter& painter, const FrameCulling* culling);

// The layer's content and sublayers, in its own space. Content is cut off
// at the bounds only where the layer masks: a view's subviews without layers
// of their own draw into it, and may reach beyond it.
void drawContentAndSublayers(Layer& layer, QPainter& painter, const FrameCulling* culling) {
  const QRectF bounds = boundsRect(layer);
  // Only a mask changes the painter here; the delegate and each sublayer
  // restore what they change themselves.
  const bool masks = layer.masksToBounds();
  if (masks) {
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
  }
  if (LayerDelegate* delegate = layer.delegate()) {
    // Unclipped, a delegate draws what it likes; the dirty rectangle is then
    // the layer's bounds grown without limit.
    QRectF dirty =
        painter.hasClipping() ? painter.clipBoundingRect() : QRectF(-1e9, -1e9, 2e9, 2e9);
    // Damage is tracked by bounds, so a layer whose bounds the clip misses
    // has nothing to redraw.
    if (!dirty.isEmpty() && dirty.intersects(bounds)) {
      painter.save();
      delegate->drawLayer(layer, painter,
                          Rect(dirty.x(), dirty.y(), dirty.width(), dirty.height()));
      painter.restore();
    }
  }
  for (const auto& sublayer : layer.sublayers()) drawLayer(*sublayer, painter, culling);
  if (masks) painter.restore();
}

// Only the sublayers are asked, because the layer's own transform is applied when its bitmap is
// placed and so does not make the bitmap stale.
bool sublayersAnimate(Layer& layer) {
  const auto& subs = layer.sublayers();
  return std::any_of(subs.begin(), subs.end(),
                     [](const std::shared_ptr<Layer>& l) { return l->isAnimatingInTree(); });
}

// The rasterized bitmap of `layer`, drawn anew when out of date; null when
// the layer is not to be kept as a bitmap now.
const QImage* rasterBitmap(Layer& layer, QImage& bitmap, double& cachedScale,
                           std::uint64_t& cachedVersion, std::uint64_t version) {
  const double scale = layer.rasterizationScale() > 0 ? layer.rasterizationScale() : 1.0;
  const std::size_t bytes = bitmapBytes(layer, scale);
  if (bytes == 0 || bytes > Compositor::kMaxRasterBytes || sublayersAnimate(layer)) {
    bitmap = QImage();
    return nullptr;
  }
  if (!bitmap.isNull() && cachedScale == scale && cachedVersion == version) return &bitmap;
  const int width = static_cast<int>(std::ceil(layer.bounds().width() * scale));
  const int height = static_cast<int>(std::ceil(layer.bounds().height() * scale));
  bitmap = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  bitmap.setDevicePixelRatio(scale);
  bitmap.fill(Qt::transparent);
  {
    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.translate(-layer.bounds().x(), -layer.bounds().y());
    painter.setClipRect(boundsRect(layer));
    drawContentAndSublayers(layer, painter, nullptr);
  }
  cachedScale = scale;
  cachedVersion = version;
  ++rasterizationCount;
  return &bitmap;
}

void drawLayer(Layer& layer, QPainter& painter, const FrameCulling* culling) {
  if (layer.isHidden() || layer.opacity() <= 0.0f) return;
  if (culling && culling->skips(layer)) return;
  painter.save();
  painter.setTransform(localToParent(layer, painter.device()->devicePixelRatioF()), true);
  painter.setOpacity(painter.opacity() * layer.opacity());
  const QImage* raster = nullptr;
  if (layer.shouldRasterize()) {
    auto& cache = LayerCache::raster(layer);
    raster = rasterBitmap(layer, cache.bitmap, cache.scale, cache.subtreeVersion,
                          LayerCache::subtreeVersion(layer));
  }
  if (layer.isVibrant() && raster) {
    drawVibrant(painter, boundsRect(layer), layer.vibrancyBlend(), *raster);
  } else if (layer.isVibrant()) {
    drawVibrant(painter, boundsRect(layer), layer.vibrancyBlend(),
                [&](QPainter& group) { drawContentAndSublayers(layer, group, nullptr); });
  } else if (raster) {
    painter.drawImage(boundsRect(layer), *raster);
  } else {
    drawContentAndSublayers(layer, painter, culling);
  }
  LayerCache::displayed(layer);
  painter.restore();
}

void clearPendingDisplay(Layer& layer) {
  LayerCache::displayed(layer);
  for (const auto& sublayer : layer.sublayers()) clearPendingDisplay(*sublayer);
}

void drawTreeCulled(Layer& root, QPainter& painter, const FrameCulling* culling) {
  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  drawLayer(root, painter, culling);
  painter.restore();
  clearPendingDisplay(root);
}
}  // namespace

std::uint64_t Compositor::rasterizations() {
  return rasterizationCount;
}

void Compositor::drawTree(Layer& root, QPainter& painter) {
  drawTreeCulled(root, painter, nullptr);
}

const Compositor::Snapshot* Compositor::find(const Snapshots& snapshots, const Layer* layer) {
  const auto at = std::lower_bound(
      snapshots.begin(), snapshots.end(), layer,
      [](const Snapshot& snapshot, const Layer* key) { return snapshot.key < key; });
  return at != snapshots.end() && at->key == layer ? &*at : nullptr;
}

void Compositor::setBackgroundColor(const QColor& color) {
  if (color == background_) return;
  background_ = color;
  backgroundChanged_ = true;
}

QRectF Compositor::collectDamage(Layer& layer, const QTransform& parentToFrame, const QRectF& clip,
                                 double scale, QRegion& damage, Snapshots& taken) const {
  if (layer.isHidden() || layer.opacity() <= 0.0f) return QRectF();
  Snapshot now;
  now.key = &layer;
  now.layer = layer.weak_from_this();
  now.toFrame = localToParent(layer, scale) * parentToFrame;
  now.rect = now.toFrame.mapRect(boundsRect(layer)).intersected(clip);
  now.opacity = layer.opacity();
  now.vibrant = layer.isVibrant();
  now.blend = layer.vibrancyBlend();
  now.rasterized = layer.shouldRasterize();
  now.rasterizationScale = layer.rasterizationScale();

  const Snapshot* before = find(snapshots_, &layer);
  const bool same = before && !before->layer.expired() && before->toFrame == now.toFrame &&
                    before->rect == now.rect && before->opacity == now.opacity &&
                    before->vibrant == now.vibrant && before->blend == now.blend &&
                    before->rasterized == now.rasterized &&
                    before->rasterizationScale == now.rasterizationScale;
  if (!same) {
    damage += alignedRegion(now.rect);
    if (before) damage += alignedRegion(before->rect);
  } else if (layer.needsDisplay()) {
    const Rect r = layer.needsDisplayRect();
    damage += alignedRegion(
        now.toFrame.mapRect(QRectF(r.x(), r.y(), r.width(), r.height())).intersected(clip));
  }
  const QRectF subClip = layer.masksToBounds() ? clip.intersected(now.rect) : clip;
  QRectF subtree = now.rect;
  for (const auto& sublayer : layer.sublayers()) {
    subtree |= collectDamage(*sublayer, now.toFrame, subClip, scale, damage, taken);
  }
  now.subtreeRect = subtree;
  taken.push_back(std::move(now));
  return subtree;
}

QRegion Compositor::damageSince(Layer& root, Size size, double scale, Snapshots& taken) const {
  const QRectF whole(0, 0, size.width, size.height);
  taken.clear();
  QRegion damage;
  collectDamage(root, QTransform(), whole, scale, damage, taken);
  std::sort(taken.begin(), taken.end(),
            [](const Snapshot& a, const Snapshot& b) { return a.key < b.key; });
  if (backgroundChanged_ || frame_.isNull() || size != frameSize_ || scale != frameScale_) {
    return alignedRegion(whole);
  }
  // Layers that were shown and are no longer.
  for (const Snapshot& snapshot : snapshots_) {
    if (!find(taken, snapshot.key) || snapshot.layer.expired()) {
      damage += alignedRegion(snapshot.rect);
    }
  }
  return damage & alignedRegion(whole);
}

bool Compositor::needsFrame(Layer& root, Size size, double scale) {
  return !damageSince(root, size, scale, taken_).isEmpty();
}

bool Compositor::renderFrame(Layer& root, Size size, double scale) {
  const QRegion damage = damageSince(root, size, scale, taken_);
  snapshots_.swap(taken_);
  lastDamage_ = damage;
  if (damage.isEmpty()) return false;

  if (frame_.isNull() || size != frameSize_ || scale != frameScale_) {
    frame_ = QImage(std::max(1, static_cast<int>(std::ceil(size.width * scale))),
                    std::max(1, static_cast<int>(std::ceil(size.height * scale))),
                    QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(scale);
    frameSize_ = size;
    frameScale_ = scale;
  }
  backgroundChanged_ = false;
  {
    QPainter painter(&frame_);
    painter.setClipRegion(damage);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, size.width, size.height), background_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const FrameCulling culling{snapshots_, damage.boundingRect()};
    drawTreeCulled(root, painter, &culling);
  }
  ++framesProduced_;
  return true;
}

}  // namespace quartz
