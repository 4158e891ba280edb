#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace foundation {

// Plain C++, below the image layer, so that a program which only passes
// artwork on (vesk-mpris) decides by the same rule as the widget that shows it.

// The artwork formats we decode. Every other format, however well a reader
// might handle it, is not an image: each decoder is code run on another
// program's bytes, and these five are all that artwork needs.
enum class ImageFormat { PNG, JPEG, GIF, BMP, WebP };

struct ImageHeader {
  ImageFormat format;
  std::int64_t width;
  std::int64_t height;
};

// The format and the pixel size that the first bytes declare; none for bytes
// that begin no image of the five formats. Reads only the header, in a few
// microseconds whatever follows, so the main thread may ask.
std::optional<ImageHeader> readImageHeader(std::string_view bytes);

// The name of the format's reader in Qt's image plugins.
const char* readerFormatName(ImageFormat format);

// The number of scans (start-of-scan markers) in a JPEG stream, counted from
// its markers alone; counting stops once it passes `limit`. A stream that
// arrives in pieces is counted by JPEGScanCounter, to the same answer.
std::size_t countJPEGScans(std::string_view bytes, std::size_t limit);

}  // namespace foundation
