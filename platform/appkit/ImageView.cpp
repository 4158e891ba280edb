/*
 * Draws one image into the view's bounds and keeps a single smoothly scaled copy between draws.
 * setImage() drops that copy and asks for layout and redraw; drawRect() rebuilds it only when the
 * source pixels or the target size in device pixels have changed.
 */
#include "platform/appkit/ImageView.h"

#include <cmath>

#include "platform/appkit/GraphicsContext.h"

namespace appkit {

void ImageView::setImage(std::shared_ptr<Image> image) {
  if (image == image_) return;
  image_ = std::move(image);
  scaled_ = QImage();
  scaledSourceKey_ = 0;
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
  if (image_ && image_->loadStatus() == Image::LoadStatus::Loading) {
    // Redraw when the pixels arrive, if this is still the image shown; one
    // set since, or a view gone by then, lets them pass unseen.
    const std::weak_ptr<const Image> shown = image_;
    image_->whenLoaded(weak_from_this(), [this, shown] {
      if (image_ == shown.lock()) setNeedsDisplay(true);
    });
  }
}

void ImageView::setImageScaling(ImageScaling scaling) {
  scaling_ = scaling;
  setNeedsDisplay(true);
}

Size ImageView::intrinsicContentSize() const {
  if (!image_) return Size{kViewNoIntrinsicMetric, kViewNoIntrinsicMetric};
  return image_->size();
}

void ImageView::drawRect(const Rect&) {
  auto* context = GraphicsContext::currentContext();
  if (!context || !image_ || image_->representations().empty()) return;
  const Rect target = imageRectForScaling(image_->size(), bounds(), scaling_);
  if (target.isEmpty()) return;

  const double scale = context->backingScaleFactor() > 0.0 ? context->backingScaleFactor() : 1.0;
  const auto& source = image_->bestRepresentationForScale(scale).pixels;
  // Device pixels, not points: a 50 x 30 target at scale 2 needs 100 x 60. A target 0.2 wide would
  // round to 0 and scale to a null image, hence the minimum of 1.
  const QSize pixels(std::max(1, static_cast<int>(std::lround(target.width() * scale))),
                     std::max(1, static_cast<int>(std::lround(target.height() * scale))));
  if (pixels == source.size()) {
    context->drawImage(source, target);
    return;
  }
  // cacheKey() changes with the pixels, so a representation swapped inside the same Image also
  // refreshes the copy.
  if (scaled_.isNull() || scaledSourceKey_ != source.cacheKey() || scaledPixelSize_ != pixels) {
    scaled_ = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaledSourceKey_ = source.cacheKey();
    scaledPixelSize_ = pixels;
  }
  context->drawImage(scaled_, target);
}

}  // namespace appkit
