#include "platform/appkit/controls/ImageView.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/drawing/GraphicsContext.h"

namespace appkit {

namespace {
bool samePictures(const Image& a, const Image& b) {
  const auto& ra = a.representations();
  const auto& rb = b.representations();
  return a.size() == b.size() &&
         std::equal(ra.begin(), ra.end(), rb.begin(), rb.end(), [](const auto& x, const auto& y) {
           return x.scale == y.scale && x.pixels.cacheKey() == y.pixels.cacheKey();
         });
}
}  // namespace

void ImageView::setImage(std::shared_ptr<Image> image) {
  if (image == image_) return;
  image_ = std::move(image);
  invalidateIntrinsicContentSize();
  if (!image_ || image_->loadStatus() != Image::LoadStatus::Loading) {
    show(image_);
    return;
  }
  // Shown when the pixels arrive, if this is still the image set; one set
  // since, or a view gone by then, lets them pass unseen.
  const std::weak_ptr<Image> awaited = image_;
  image_->whenLoaded(weak_from_this(), [this, awaited] {
    if (const auto loaded = awaited.lock(); loaded && loaded == image_) show(loaded);
  });
}

void ImageView::show(std::shared_ptr<Image> image) {
  if (image && image->representations().empty()) image = nullptr;  // failed: nothing
  if (image == shown_) return;
  const bool samePixels = image && shown_ && samePictures(*image, *shown_);
  shown_ = std::move(image);
  if (samePixels) return;  // the same bytes decoded once: nothing to redraw
  // The scaled copy is made anew for other pixels; with none shown it goes.
  if (!shown_) scaled_ = QImage();
  setNeedsDisplay(true);
}

ImageView::ImageState ImageView::imageState() const {
  if (!image_) return ImageState::None;
  switch (image_->loadStatus()) {
    case Image::LoadStatus::Loading:
      return ImageState::Decoding;
    case Image::LoadStatus::Failed:
      return ImageState::Failed;
    case Image::LoadStatus::Loaded:
      break;
  }
  return shown_ == image_ ? ImageState::Shown : ImageState::Decoding;
}

void ImageView::setImageScaling(ImageScaling scaling) {
  scaling_ = scaling;
  setNeedsDisplay(true);
}

void ImageView::mouseDown(const Event& event) {
  if (event.clickCount == 2 && doubleClickAction_) doubleClickAction_();
}

Size ImageView::intrinsicContentSize() const {
  if (!image_) return Size{kViewNoIntrinsicMetric, kViewNoIntrinsicMetric};
  return image_->size();
}

void ImageView::drawRect(const Rect&) {
  auto* context = GraphicsContext::currentContext();
  if (!context || !shown_) return;
  const Rect target = imageRectForScaling(shown_->size(), bounds(), scaling_);
  // A picture larger than the view (at its own size) is scaled only as far as
  // it shows: the whole of it could need far more memory than the view.
  const Rect shown = target.intersection(bounds());
  if (shown.isEmpty()) return;

  const double scale = context->backingScaleFactor() > 0.0 ? context->backingScaleFactor() : 1.0;
  const auto& source = shown_->bestRepresentationForScale(scale).pixels;
  // The target is centred on the view, so the part shown is the source's centre.
  const auto partSide = [](int side, double fraction) {
    return std::clamp(static_cast<int>(std::ceil(side * fraction)), 1, side);
  };
  const int partWidth = partSide(source.width(), shown.width() / target.width());
  const int partHeight = partSide(source.height(), shown.height() / target.height());
  const QRect part((source.width() - partWidth) / 2, (source.height() - partHeight) / 2, partWidth,
                   partHeight);
  const QSize pixels(std::max(1, static_cast<int>(std::lround(shown.width() * scale))),
                     std::max(1, static_cast<int>(std::lround(shown.height() * scale))));
  if (part == source.rect() && pixels == source.size()) {
    context->drawImage(source, shown);
    return;
  }
  if (scaled_.isNull() || scaledSourceKey_ != source.cacheKey() || scaledPixelSize_ != pixels ||
      scaledPart_ != part) {
    const QImage cropped = part == source.rect() ? source : source.copy(part);
    scaled_ = cropped.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaledSourceKey_ = source.cacheKey();
    scaledPixelSize_ = pixels;
    scaledPart_ = part;
  }
  context->drawImage(scaled_, shown);
}

}  // namespace appkit
