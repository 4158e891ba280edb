#pragma once

#include <QColor>
#include <QPainter>

#include "platform/quartz/Layer.h"

namespace quartz {

// Fills the layer's bounds with one colour and counts how often it was asked.
class FillDelegate : public quartz::LayerDelegate {
 public:
  explicit FillDelegate(QColor color) : color_(color) {}
  void drawLayer(quartz::Layer& layer, QPainter& painter, const foundation::Rect& dirty) override {
    ++draws;
    lastDirty = dirty;
    const auto b = layer.bounds();
    painter.fillRect(QRectF(b.x(), b.y(), b.width(), b.height()), color_);
  }
  void setColor(QColor color) { color_ = color; }
  int draws = 0;
  foundation::Rect lastDirty;

 private:
  QColor color_;
};

}  // namespace quartz
