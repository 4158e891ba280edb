#include "widget/AlbumArtwork.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/images/Image.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "protocol/Contract.h"
#include "widget/PlayerLink.h"

namespace widget {

// The image layer refuses, and scales to, exactly what the contract says.
static_assert(appkit::kMaxDecodedImagePixels == protocol::kMaxArtworkPixels);
static_assert(appkit::kMaxJPEGScans == protocol::kMaxArtworkJPEGScans);
static_assert(appkit::kMaxArtworkPixelSide == protocol::kArtworkLongestSide);

namespace {
// The pixels the artwork view shows on its long side at its window's scale:
// no more are decoded. Before the view has a size or a window, the decoder's
// own bound.
int artworkPixelSide(const appkit::ImageView& view) {
  const auto window = view.window();
  const double scale = window ? window->backingScaleFactor() : 0.0;
  const double side = std::max(view.frame().width(), view.frame().height());
  if (!(scale > 0.0) || !(side > 0.0)) return appkit::kMaxArtworkPixelSide;
  return std::clamp(static_cast<int>(std::ceil(side * scale)), 1, appkit::kMaxArtworkPixelSide);
}
}  // namespace

void AlbumArtwork::show(const std::optional<foundation::Data>& data) const {
  views_.albumArt->setImage(data ? appkit::Image::initWithData(*data) : nullptr);
}

void AlbumArtwork::show(const std::shared_ptr<const foundation::ReadableFile>& file) const {
  const auto& albumArt = views_.albumArt;
  albumArt->setImage(file
                         ? appkit::Image::initWithContentsOfFile(
                               file, {kMaxArtworkFileLength, artworkPixelSide(*albumArt), decodes_})
                         : nullptr);
}

}  // namespace widget
