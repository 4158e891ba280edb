#include "platform/appkit/images/PNGDecoder.h"

#include <png.h>

#include <cstring>

namespace appkit {

std::optional<QImage> decodePNG(std::string_view bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    png_image_free(&image);
    return std::nullopt;
  }
  // QImage's ARGB32 is one 32-bit word a pixel, alpha in its top byte.
  image.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  QImage pixels(static_cast<int>(image.width), static_cast<int>(image.height),
                QImage::Format_ARGB32);
  if (pixels.isNull()) {
    png_image_free(&image);
    return std::nullopt;
  }
  // In samples: four one-byte samples a pixel.
  const auto stride = static_cast<png_int_32>(pixels.bytesPerLine());
  if (!png_image_finish_read(&image, nullptr, pixels.bits(), stride, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
  return pixels;
}

}  // namespace appkit
