#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "platform/foundation/Data.h"
#include "platform/foundation/Geometry.h"

namespace appkit {

// How an image is fitted into a view or cell.
enum class ImageScaling {
  ProportionallyDown = 0,      // own size, shrunk proportionally when it does not fit
  AxesIndependently = 1,       // stretched over the whole area
  None = 2,                    // own size
  ProportionallyUpOrDown = 3,  // as large as fits, proportionally
};

// The rectangle, centred in `area`, that an image of `imageSize` is drawn into.
foundation::Rect imageRectForScaling(foundation::Size imageSize, const foundation::Rect& area,
                                     ImageScaling scaling);

// A picture with one or more bitmap representations of the same size in
// points at different pixel densities.
class Image {
 public:
  struct Representation {
    QImage pixels;       // premultiplied ARGB
    double scale = 1.0;  // pixels per point
  };

  // Decoded from bytes, whatever the format; none when they are no image the
  // decoder reads, or too large (see ImageDecoder.h).
  static std::shared_ptr<Image> initWithData(const foundation::Data& data);
  // "name.png" and "name@2x.png" from the resource directory; none when
  // neither exists.
  static std::shared_ptr<Image> imageNamed(const std::string& name);

  explicit Image(std::vector<Representation> representations);

  // In points: the least dense representation's pixels over its scale.
  foundation::Size size() const { return size_; }
  const std::vector<Representation>& representations() const { return representations_; }
  // The representation with the fewest pixels that still has at least
  // `scale` pixels per point, else the densest one.
  const Representation& bestRepresentationForScale(double scale) const;

  // Draws the whole image over `rect` of the current graphics context,
  // upright, from the representation that suits the context's scale.
  void drawInRect(const foundation::Rect& rect) const;

 private:
  std::vector<Representation> representations_;
  foundation::Size size_;
};

}  // namespace appkit
