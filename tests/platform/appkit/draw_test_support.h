#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QRect>

#include "platform/appkit/View.h"

namespace appkit {

// A view whose drawing a test supplies.
class PaintView : public appkit::View {
 public:
  explicit PaintView(std::function<void(PaintView&, const appkit::Rect&)> paint = {},
                     bool flipped = false)
      : paint_(std::move(paint)), flipped_(flipped) {}
  bool isFlipped() const override { return flipped_; }
  void drawRect(const appkit::Rect& dirtyRect) override {
    // Counted before the callback runs, so a view without one still counts its draws.
    ++drawCount;
    // Calling an empty std::function would throw.
    if (paint_) paint_(*this, dirtyRect);
  }
  int drawCount = 0;

 private:
  std::function<void(PaintView&, const appkit::Rect&)> paint_;
  bool flipped_;
};

inline std::shared_ptr<PaintView> makePaintView(
    const appkit::Rect& frame, std::function<void(PaintView&, const appkit::Rect&)> paint = {},
    bool flipped = false) {
  auto view = std::make_shared<PaintView>(std::move(paint), flipped);
  view->setFrame(frame);
  return view;
}

// The smallest device-pixel rectangle holding every pixel whose alpha is
// above `threshold`; empty when there is none.
inline QRect inkBounds(const QImage& image, int threshold = 128) {
  // Starts null, which a union ignores, so the first pixel found sets the bounds.
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Strictly above: by default alpha 128 is left out and 129 counts. Pixels (3, 5) and (6, 5)
      // give a rectangle 4 wide and 1 high.
      if (qAlpha(image.pixel(x, y)) > threshold) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

}  // namespace appkit
