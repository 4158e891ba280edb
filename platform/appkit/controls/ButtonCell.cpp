/*
 * Measures and draws a button's face from its image, bezel and highlight state. Drawing paints the
 * bezel first, then picks the image, resolves it for the current appearance and fits it inside the
 * margins. The highlight mask decides whether a press swaps the image, darkens it or does neither.
 */
#include "platform/appkit/controls/ButtonCell.h"

#include <QImage>
#include <QPainter>

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/GraphicsContext.h"

namespace appkit {

namespace {
constexpr double kBezelMarginX = 6.0;
constexpr double kBezelMarginY = 3.0;
constexpr double kBezelRadius = 4.0;
// How much a highlight that changes grey darkens the image.
constexpr double kHighlightDarkening = 0.35;

// Works on a copy, so the shared image keeps its pixels. SourceAtop keeps the alpha, so
// transparent parts stay clear; an opaque grey of 200 becomes about 130 (200 × 0.65).
QImage darkened(const QImage& source) {
  QImage copy = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&copy);
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillRect(copy.rect(), QColor::fromRgbF(0.0, 0.0, 0.0, kHighlightDarkening));
  return copy;
}
}  // namespace

// Without an alternate image the normal one stays, even when the mask asks for a swap.
std::shared_ptr<Image> ButtonCell::displayedImage() const {
  if (isHighlighted() && (highlightsBy_ & kContentsCellMask) && alternateImage_) {
    return alternateImage_;
  }
  return image_;
}

// A 20 by 16 image asks for 32 by 22 with a bezel; no image counts as zero, leaving 12 by 6.
foundation::Size ButtonCell::cellSize() const {
  foundation::Size size = image_ ? image_->size() : foundation::Size{};
  if (bordered_) {
    size.width += 2.0 * kBezelMarginX;
    size.height += 2.0 * kBezelMarginY;
  }
  return size;
}

void ButtonCell::drawWithFrame(const foundation::Rect& cellFrame, View&) {
  auto* context = GraphicsContext::currentContext();
  if (!context) return;
  // The contents bit is not tested here, as it swaps the image instead; the default mask (2 | 4)
  // darkens.
  const bool darken =
      isHighlighted() &&
      (highlightsBy_ & (kPushInCellMask | kChangeGrayCellMask | kChangeBackgroundCellMask));
  if (bordered_) {
    const auto appearance = Appearance::currentAppearance();
    QPainter* painter = context->graphicsPort();
    painter->save();
    painter->setPen(QPen(appearance->controlBorderColor().qcolor(), 1.0));
    painter->setBrush(darken ? appearance->controlBorderColor().qcolor()
                             : appearance->textBackgroundColor().qcolor());
    // Half a unit in on each side, so the 1.0 wide pen stays within the cell's frame.
    painter->drawRoundedRect(QRectF(cellFrame.x() + 0.5, cellFrame.y() + 0.5,
                                    cellFrame.width() - 1.0, cellFrame.height() - 1.0),
                             kBezelRadius, kBezelRadius);
    painter->restore();
  }
  const auto named = displayedImage();
  if (!named) return;
  // The appearance may yield another image object, so `named` is kept for the comparison with
  // `image_` below.
  const Image* image = &named->forAppearance(*Appearance::currentAppearance());
  foundation::Rect area = cellFrame;
  if (bordered_) {
    area = foundation::Rect(cellFrame.x() + kBezelMarginX, cellFrame.y() + kBezelMarginY,
                            cellFrame.width() - 2.0 * kBezelMarginX,
                            cellFrame.height() - 2.0 * kBezelMarginY);
  }
  const foundation::Rect target = imageRectForScaling(image->size(), area, imageScaling_);
  // The alternate image is the highlight when there is one; otherwise a
  // highlight that changes grey darkens the image itself.
  if (darken && named == image_) {
    // Darkening needs actual pixels, so the representation is chosen here for the context's scale.
    const auto& representation = image->bestRepresentationForScale(context->backingScaleFactor());
    context->drawImage(darkened(representation.pixels), target);
  } else {
    image->drawInRect(target);
  }
}

}  // namespace appkit
