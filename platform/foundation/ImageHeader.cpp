#include "platform/foundation/ImageHeader.h"

#include <cstring>

#include "platform/foundation/JPEGScanCounter.h"

namespace foundation {

namespace {
// A JPEG's frame header normally follows a few tables and metadata segments;
// a stream that has not reached it after this many is not artwork.
constexpr int kMaxSegmentsBeforeFrame = 4096;

std::uint32_t byteAt(std::string_view b, std::size_t i) {
  return static_cast<unsigned char>(b[i]);
}
std::uint32_t bigEndian16(std::string_view b, std::size_t i) {
  return byteAt(b, i) << 8 | byteAt(b, i + 1);
}
std::uint32_t bigEndian32(std::string_view b, std::size_t i) {
  return bigEndian16(b, i) << 16 | bigEndian16(b, i + 2);
}
std::uint32_t littleEndian16(std::string_view b, std::size_t i) {
  return byteAt(b, i) | byteAt(b, i + 1) << 8;
}
std::uint32_t littleEndian24(std::string_view b, std::size_t i) {
  return littleEndian16(b, i) | byteAt(b, i + 2) << 16;
}
std::uint32_t littleEndian32(std::string_view b, std::size_t i) {
  return littleEndian16(b, i) | littleEndian16(b, i + 2) << 16;
}
bool startsWith(std::string_view b, std::size_t at, std::string_view text) {
  return b.size() >= at + text.size() && b.substr(at, text.size()) == text;
}

std::optional<ImageHeader> sized(ImageFormat format, std::int64_t width, std::int64_t height) {
  // No format of ours allows a side beyond 2^31 - 1 (PNG's own limit), and
  // within it callers may multiply width by height without overflow.
  constexpr std::int64_t kMaxSide = 0x7fffffff;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  return ImageHeader{format, width, height};
}

bool isFrameMarker(std::uint32_t marker) {
  // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

std::optional<ImageHeader> jpegHeader(std::string_view b) {
  std::size_t pos = 2;
  for (int segments = 0; segments < kMaxSegmentsBeforeFrame; ++segments) {
    while (pos < b.size() && byteAt(b, pos) == 0xff && pos + 1 < b.size() &&
           byteAt(b, pos + 1) == 0xff) {
      ++pos;  // fill bytes
    }
    if (pos + 4 > b.size() || byteAt(b, pos) != 0xff) return std::nullopt;
    const std::uint32_t marker = byteAt(b, pos + 1);
    if (marker == 0xd9 || marker == 0xda) return std::nullopt;  // no frame before the data
    const std::size_t length = bigEndian16(b, pos + 2);
    if (length < 2) return std::nullopt;
    if (isFrameMarker(marker)) {
      if (pos + 9 > b.size()) return std::nullopt;
      // A height of zero is to be given later, by a DNL marker: not for artwork.
      return sized(ImageFormat::JPEG, bigEndian16(b, pos + 7), bigEndian16(b, pos + 5));
    }
    pos += 2 + length;
  }
  return std::nullopt;
}

std::optional<ImageHeader> bmpHeader(std::string_view b) {
  if (b.size() < 26) return std::nullopt;
  const std::uint32_t infoSize = littleEndian32(b, 14);
  if (infoSize == 12) {  // the old OS/2 header: 16-bit sizes
    return sized(ImageFormat::BMP, littleEndian16(b, 18), littleEndian16(b, 20));
  }
  if (infoSize < 40) return std::nullopt;
  const auto width = static_cast<std::int32_t>(littleEndian32(b, 18));
  const auto height = static_cast<std::int32_t>(littleEndian32(b, 22));
  // A negative height means rows stored top-down.
  return sized(ImageFormat::BMP, width, height < 0 ? -std::int64_t(height) : height);
}

std::optional<ImageHeader> webpHeader(std::string_view b) {
  if (b.size() < 30) return std::nullopt;
  if (startsWith(b, 12, "VP8 ") && startsWith(b, 23, "\x9d\x01\x2a")) {
    return sized(ImageFormat::WebP, littleEndian16(b, 26) & 0x3fff, littleEndian16(b, 28) & 0x3fff);
  }
  if (startsWith(b, 12, "VP8L") && byteAt(b, 20) == 0x2f) {
    const std::uint32_t bits = littleEndian32(b, 21);
    return sized(ImageFormat::WebP, (bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
  }
  if (startsWith(b, 12, "VP8X")) {
    return sized(ImageFormat::WebP, littleEndian24(b, 24) + 1, littleEndian24(b, 27) + 1);
  }
  return std::nullopt;
}
}  // namespace

std::optional<ImageHeader> readImageHeader(std::string_view b) {
  if (startsWith(b, 0, "\x89PNG\r\n\x1a\n") && startsWith(b, 12, "IHDR") && b.size() >= 24) {
    return sized(ImageFormat::PNG, bigEndian32(b, 16), bigEndian32(b, 20));
  }
  if (startsWith(b, 0, "\xff\xd8\xff")) return jpegHeader(b);
  if ((startsWith(b, 0, "GIF87a") || startsWith(b, 0, "GIF89a")) && b.size() >= 10) {
    return sized(ImageFormat::GIF, littleEndian16(b, 6), littleEndian16(b, 8));
  }
  if (startsWith(b, 0, "BM")) return bmpHeader(b);
  if (startsWith(b, 0, "RIFF") && startsWith(b, 8, "WEBP")) return webpHeader(b);
  return std::nullopt;
}

const char* readerFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::PNG:
      return "png";
    case ImageFormat::JPEG:
      return "jpeg";
    case ImageFormat::GIF:
      return "gif";
    case ImageFormat::BMP:
      return "bmp";
    case ImageFormat::WebP:
      return "webp";
  }
  return "";
}

std::size_t countJPEGScans(std::string_view bytes, std::size_t limit) {
  JPEGScanCounter counter(limit);
  counter.add(bytes);
  return counter.scans();
}

}  // namespace foundation
