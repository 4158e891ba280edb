#pragma once

#include <memory>

#include "platform/appkit/controls/Cell.h"
#include "platform/appkit/images/Image.h"

namespace appkit {

// What a button changes while it is highlighted (pressed), as a bit mask.
enum CellMask : int {
  kNoCellMask = 0,
  kContentsCellMask = 1,  // the alternate image shows
  kPushInCellMask = 2,
  kChangeGrayCellMask = 4,
  kChangeBackgroundCellMask = 8,
};

// Draws a button: its image (or, while highlighted with the contents mask,
// its alternate image), fitted by the image scaling, over a bezel when
// bordered.
class ButtonCell : public Cell {
 public:
  std::shared_ptr<Image> image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
  std::shared_ptr<Image> alternateImage() const { return alternateImage_; }
  void setAlternateImage(std::shared_ptr<Image> image) { alternateImage_ = std::move(image); }
  bool isBordered() const { return bordered_; }
  void setBordered(bool bordered) { bordered_ = bordered; }
  int highlightsBy() const { return highlightsBy_; }
  void setHighlightsBy(int mask) { highlightsBy_ = mask; }
  ImageScaling imageScaling() const { return imageScaling_; }
  void setImageScaling(ImageScaling scaling) { imageScaling_ = scaling; }

  // The image that shows now.
  std::shared_ptr<Image> displayedImage() const;

  // A borderless button is as large as its image; a bezel adds its margins.
  foundation::Size cellSize() const override;
  void drawWithFrame(const foundation::Rect& cellFrame, View& controlView) override;

 private:
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> alternateImage_;
  bool bordered_ = true;
  int highlightsBy_ = kPushInCellMask | kChangeGrayCellMask;
  ImageScaling imageScaling_ = ImageScaling::ProportionallyDown;
};

}  // namespace appkit
