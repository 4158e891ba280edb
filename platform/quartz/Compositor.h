#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QTransform>

#include "platform/quartz/Layer.h"

class QPainter;

namespace quartz {

// Turns a layer tree into pixels. A layer's content comes from its delegate;
// a rasterized layer is drawn once into a bitmap at its rasterization scale,
// with everything below it, and then only blitted (at its presentation
// transform while it moves) until its content or that scale changes. A
// bitmap above kMaxRasterBytes is not kept: such a layer is drawn directly,
// only the part its clip lets through.
//
// As a frame source it keeps the last frame and redraws only what changed
// since: layers that moved, appeared, went or were told their content needs
// display.
class Compositor {
 public:
  static constexpr std::size_t kMaxRasterBytes = 16u << 20;

  Compositor() = default;
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // What lies behind the layers: the host's background.
  QColor backgroundColor() const { return background_; }
  void setBackgroundColor(const QColor& color);

  // Brings the frame up to date for `root` at `size` points and `scale`
  // device pixels per point. Returns whether a frame was produced, which is
  // only when something changed.
  bool renderFrame(Layer& root, Size size, double scale);
  // Whether renderFrame would produce a frame now.
  bool needsFrame(Layer& root, Size size, double scale);
  const QImage& frame() const { return frame_; }
  // The part of the frame the last renderFrame redrew, in points.
  QRegion lastDamage() const { return lastDamage_; }
  std::uint64_t framesProduced() const { return framesProduced_; }
  // Bitmaps of rasterized layers drawn so far, by every compositor.
  static std::uint64_t rasterizations();

  // Draws the whole tree in one pass through `painter`, whose user space is
  // the root's superlayer space in points and whose device's pixel ratio is
  // the scale. Layers' pending display is taken as done.
  static void drawTree(Layer& root, QPainter& painter);

 private:
  friend struct FrameCulling;
  struct Snapshot {
    const Layer* key = nullptr;
    std::weak_ptr<Layer> layer;
    QTransform toFrame;
    QRectF rect;         // in the frame, cut by the masks above
    QRectF subtreeRect;  // the same for the layer and every layer shown below it
    float opacity = 1.0f;
    bool vibrant = false;
    VibrancyBlend blend = VibrancyBlend::PlusLighter;
    bool rasterized = false;
    double rasterizationScale = 1.0;
  };
  // Sorted by key once taken; kept from frame to frame, so that a frame
  // allocates nothing for them.
  using Snapshots = std::vector<Snapshot>;
  static const Snapshot* find(const Snapshots& snapshots, const Layer* layer);

  // The damage of `layer` and its subtree against the last frame, in points;
  // `taken` receives how each visible layer stands now. Answers where the
  // subtree lies in the frame.
  QRectF collectDamage(Layer& layer, const QTransform& parentToFrame, const QRectF& clip,
                       double scale, QRegion& damage, Snapshots& taken) const;
  QRegion damageSince(Layer& root, Size size, double scale, Snapshots& taken) const;

  QColor background_ = Qt::transparent;
  QImage frame_;
  QRegion lastDamage_;
  Snapshots snapshots_;
  Snapshots taken_;
  Size frameSize_;
  double frameScale_ = 0.0;
  std::uint64_t framesProduced_ = 0;
  bool backgroundChanged_ = true;
};

}  // namespace quartz
