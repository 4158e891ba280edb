#pragma once

#include <cstdint>
#include <string_view>

#include <QImage>

namespace appkit {

// Artwork comes from another process and may be broken or hostile, so the
// decoder refuses, from the header and before decoding, anything larger than
// this; and Qt's own allocation limit is set explicitly, as its default
// differs between releases.
inline constexpr std::int64_t kMaxDecodedImagePixels = 32'000'000;
inline constexpr int kImageAllocationLimitMegabytes = 256;

enum class ImageDecodeStatus {
  Decoded,
  NotAnImage,  // no format recognised from the content
  TooLarge,    // the header claims more than kMaxDecodedImagePixels
  Broken,      // recognised, but the data does not decode
};

struct ImageDecodeResult {
  ImageDecodeStatus status = ImageDecodeStatus::NotAnImage;
  QImage image;  // premultiplied ARGB; null unless decoded
};

// Decodes one image from bytes held in memory. The format is sniffed from
// the content, never from a file name.
ImageDecodeResult decodeImage(std::string_view bytes);

}  // namespace appkit
