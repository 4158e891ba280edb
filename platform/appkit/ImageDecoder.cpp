/*
 * Turns bytes in memory into a premultiplied ARGB image by passing them through checks of rising
 * cost: content sniffing, the size claimed by the header, then the decode itself. A failed check
 * returns at once with a status and a null image.
 */
#include "platform/appkit/ImageDecoder.h"

#include <mutex>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace appkit {

namespace {
void setAllocationLimitOnce() {
  static std::once_flag once;
  // Qt keeps this limit for the whole process, so one call serves every reader, even when several
  // threads start decoding together.
  std::call_once(once, [] { QImageReader::setAllocationLimit(kImageAllocationLimitMegabytes); });
}
}  // namespace

ImageDecodeResult decodeImage(std::string_view bytes) {
  setAllocationLimitOnce();
  if (bytes.empty()) return {ImageDecodeStatus::NotAnImage, {}};

  // The caller's bytes stay put for the call; the reader sees them in place.
  const QByteArray data =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return {ImageDecodeStatus::NotAnImage, {}};

  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) return {ImageDecodeStatus::NotAnImage, {}};

  const QSize claimed = reader.size();
  // Some formats give no size up front, so the limit is checked again on the decoded image. The
  // 64-bit product matters: 65536 x 65536 overflows an int.
  if (claimed.isValid() &&
      static_cast<std::int64_t>(claimed.width()) * claimed.height() > kMaxDecodedImagePixels) {
    return {ImageDecodeStatus::TooLarge, {}};
  }

  QImage image;
  if (!reader.read(&image) || image.isNull()) return {ImageDecodeStatus::Broken, {}};
  if (static_cast<std::int64_t>(image.width()) * image.height() > kMaxDecodedImagePixels) {
    return {ImageDecodeStatus::TooLarge, {}};
  }
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
  }
  return {ImageDecodeStatus::Decoded, std::move(image)};
}

}  // namespace appkit
