#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "platform/appkit/images/ImageDecodeLane.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/Timer.h"

namespace appkit {

class Appearance;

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

// Artwork is shown 86 points wide (172 pixels at scale 2): a picture larger
// than this on its long side is decoded scaled down to it, so that no artwork
// holds more than 1 MB and a large JPEG is decoded at a quarter or an eighth
// of its size inside the decoder (a 3000 by 3000 cover peaked 9 MB higher at
// 1024, where it decodes at half size first).
inline constexpr int kMaxArtworkPixelSide = 512;
// A decode still running after this long is given up: its image draws nothing.
inline constexpr double kImageDecodeDeadline = 2.0;

// A picture with one or more bitmap representations of the same size in
// points at different pixel densities.
//
// An image made from bytes has its size from their header at once and its
// pixels later, decoded on a worker thread; until they arrive, and for good if
// decoding fails or misses its deadline, it has no representation and draws
// nothing. All else happens on the main thread.
class Image {
 public:
  struct Representation {
    QImage pixels;       // premultiplied ARGB
    double scale = 1.0;  // pixels per point
  };

  enum class LoadStatus {
    Loading,  // the pixels are being decoded
    Loaded,   // representations() holds them
    Failed,   // they did not decode, or not in time
  };

  using Decode = std::function<ImageDecodeResult(std::string_view bytes)>;

  // How a picture in a file is read and decoded.
  struct FileLoading {
    // The file's cap, applied again when the worker reads it whole.
    std::size_t maxFileLength = 0;
    // Decoded to fit this many pixels on its long side.
    std::optional<int> longestSide;
    // Decodes the pictures of one view one at a time, paced; it also keeps
    // the last result, so that the same bytes are decoded once.
    std::shared_ptr<ImageDecodeLane> lane;
  };

  // Answers at once: none when the header is no allowed image or claims too
  // many pixels (see ImageDecoder.h); otherwise an image that is Loading,
  // whose pixels are decoded on a worker and arrive through the main run loop.
  static std::shared_ptr<Image> initWithData(const foundation::Data& data);
  // The same with another decoder, run on the worker (tests give one that
  // blocks, to stand for a decode that never ends).
  static std::shared_ptr<Image> initWithData(const foundation::Data& data, Decode decode);
  // The same for a picture in a file, whose whole content is read on the
  // worker: here only its first bytes are, enough for the header, so the main
  // thread's share stays small whatever the file's length.
  static std::shared_ptr<Image> initWithContentsOfFile(
      const std::shared_ptr<const foundation::ReadableFile>& file, const FileLoading& loading);
  // "name.png" and "name@2x.png" from the resource directory; none when
  // neither is there. Such an image is drawn in a look that has images of its
  // own from that look's folder (Appearance::imageVariant), where it has them.
  // Each density is decoded when first asked for, and a file that does not
  // decode then gives null pixels.
  static std::shared_ptr<Image> imageNamed(const std::string& name);

  explicit Image(std::vector<Representation> representations);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // In points: the least dense representation's pixels over its scale, or
  // for an image made from bytes the size its header declares.
  foundation::Size size() const { return size_; }
  const std::vector<Representation>& representations() const;
  // The representation with the fewest pixels that still has at least
  // `scale` pixels per point, else the densest one. Only for an image that
  // has representations.
  const Representation& bestRepresentationForScale(double scale) const;

  LoadStatus loadStatus() const { return status_; }
  // Calls `handler` once, on the main thread, when the image stops loading
  // (at once when it is not loading), unless `owner` has gone by then.
  void whenLoaded(std::weak_ptr<const void> owner, std::function<void()> handler);

  // Draws the whole image over `rect` of the current graphics context,
  // upright, from the representation that suits the context's scale, in the
  // current appearance.
  void drawInRect(const foundation::Rect& rect) const;
  // What is drawn in `appearance`: the look's own version of a named image,
  // or this one.
  const Image& forAppearance(const Appearance& appearance) const;

 private:
  explicit Image(foundation::Size size);
  void finishLoading(std::optional<QImage> pixels);

  // "base.png" and "base@2x.png" as a named image, their headers read; none
  // when neither is there.
  static std::shared_ptr<Image> namedFromFiles(const std::string& base);
  // Decodes a named image's representation at `index` if it is still only a file.
  void decodeRepresentation(std::size_t index) const;

  mutable std::vector<Representation> representations_;
  // For a named image, each representation's file until it is decoded.
  mutable std::vector<std::string> undecodedFiles_;
  foundation::Size size_;
  LoadStatus status_ = LoadStatus::Loaded;
  // A named image's name and folder, and its looks' versions (null: none).
  std::string resourceDirectory_;
  std::string resourceName_;
  mutable std::map<std::string, std::shared_ptr<Image>> variants_;
  std::vector<std::pair<std::weak_ptr<const void>, std::function<void()>>> loadHandlers_;
  std::weak_ptr<foundation::Timer> deadline_;
};

}  // namespace appkit
