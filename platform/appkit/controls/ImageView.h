#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QRect>
#include <QSize>

#include "platform/appkit/View.h"
#include "platform/appkit/images/Image.h"

namespace appkit {

// Shows an image, centred, fitted by its scaling mode. A large picture is
// drawn from a copy scaled once to the pixel size it is shown at, so steady
// redraws do not resample it. While an image set is still loading, the view
// goes on showing the pixels it showed (so a new picture never leaves a blank
// frame), and it changes when they arrive: to the new pixels, or to nothing
// when they failed.
class ImageView : public View {
 public:
  // What the view stands at, for the image set last.
  enum class ImageState {
    None,      // no image set
    Decoding,  // its pixels are on their way; the image before it still shows
    Failed,    // its pixels did not come: nothing shows
    Shown,     // its pixels show
  };

  ImageView() = default;

  // The image set last.
  std::shared_ptr<Image> image() const { return image_; }
  // Null shows nothing at once.
  void setImage(std::shared_ptr<Image> image);
  // The image whose pixels are drawn: image() once it has loaded, the one
  // before it while it loads; null when nothing is drawn.
  std::shared_ptr<Image> shownImage() const { return shown_; }
  ImageState imageState() const;
  ImageScaling imageScaling() const { return scaling_; }
  void setImageScaling(ImageScaling scaling);

  // The scaled copy the last drawing used; null when the image was drawn
  // from one of its own representations.
  const QImage& scaledImageCache() const { return scaled_; }

  // Run when the view is double-clicked; empty for nothing.
  void setDoubleClickAction(std::function<void()> action) {
    doubleClickAction_ = std::move(action);
  }

  Size intrinsicContentSize() const override;
  void drawRect(const Rect& dirtyRect) override;
  void mouseDown(const Event& event) override;

 private:
  void show(std::shared_ptr<Image> image);

  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> shown_;
  ImageScaling scaling_ = ImageScaling::ProportionallyDown;
  std::function<void()> doubleClickAction_;
  // The last scaled copy, for the representation, the part of it shown and
  // the pixel size it was made for.
  QImage scaled_;
  qint64 scaledSourceKey_ = 0;
  QRect scaledPart_;
  QSize scaledPixelSize_;
};

}  // namespace appkit
