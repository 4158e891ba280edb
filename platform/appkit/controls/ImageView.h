#pragma once

#include <memory>

#include <QImage>
#include <QRect>
#include <QSize>

#include "platform/appkit/View.h"
#include "platform/appkit/images/Image.h"

namespace appkit {

// Shows an image, centred, fitted by its scaling mode. A large picture is
// drawn from a copy scaled once to the pixel size it is shown at, so steady
// redraws do not resample it. An image still loading draws nothing, and the
// view asks to be redrawn when its pixels arrive.
class ImageView : public View {
 public:
  ImageView() = default;

  std::shared_ptr<Image> image() const { return image_; }
  // Null shows nothing.
  void setImage(std::shared_ptr<Image> image);
  ImageScaling imageScaling() const { return scaling_; }
  void setImageScaling(ImageScaling scaling);

  // The scaled copy the last drawing used; null when the image was drawn
  // from one of its own representations.
  const QImage& scaledImageCache() const { return scaled_; }

  Size intrinsicContentSize() const override;
  void drawRect(const Rect& dirtyRect) override;

 private:
  std::shared_ptr<Image> image_;
  ImageScaling scaling_ = ImageScaling::ProportionallyDown;
  // The last scaled copy, for the representation, the part of it shown and
  // the pixel size it was made for.
  QImage scaled_;
  qint64 scaledSourceKey_ = 0;
  QRect scaledPart_;
  QSize scaledPixelSize_;
};

}  // namespace appkit
