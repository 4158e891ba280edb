#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <QIODevice>
#include <QImage>

#include "platform/foundation/ImageHeader.h"

namespace appkit {

// Artwork comes from another process and may be broken or hostile. Only the
// formats of foundation/ImageHeader.h are read, each by its own reader named from the
// header: the reader is never left to choose a format from the content.
// Anything whose header claims more pixels than this is refused before
// decoding; Qt's own allocation limit is set explicitly, as its default
// differs between releases.
inline constexpr std::int64_t kMaxDecodedImagePixels = 32'000'000;
inline constexpr int kImageAllocationLimitMegabytes = 256;
// Each scan of a progressive JPEG is a pass over the whole picture, and empty
// scans cost a few bytes each. Encoders write about ten; this leaves room for
// unusual scripts and refuses, from the markers, streams made to take minutes.
inline constexpr std::size_t kMaxJPEGScans = 100;

enum class ImageDecodeStatus {
  Decoded,
  NotAnImage,    // no header of an allowed format
  TooLarge,      // the header claims more than kMaxDecodedImagePixels
  TooManyScans,  // a JPEG with more than kMaxJPEGScans scans
  Broken,        // recognised, but the data does not decode
};

struct ImageDecodeResult {
  ImageDecodeStatus status = ImageDecodeStatus::NotAnImage;
  QImage image;  // premultiplied ARGB; null unless decoded
};

// Decodes one image from bytes held in memory. With `longestSide`, a larger
// picture comes out scaled down to fit it, inside the decoder where the
// format allows (a JPEG scales within its DCT).
ImageDecodeResult decodeImage(std::string_view bytes,
                              std::optional<int> longestSide = std::nullopt);
// The same read from `device`, from its current position, as the reader goes:
// the picture need not be in memory. The caller has read `header` from the
// same bytes and checked it against the caps (and a JPEG's scans), before the
// reader sees them.
ImageDecodeResult decodeImage(QIODevice& device, const foundation::ImageHeader& header,
                              std::optional<int> longestSide);

}  // namespace appkit
