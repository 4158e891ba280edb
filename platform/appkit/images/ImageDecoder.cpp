#include "platform/appkit/images/ImageDecoder.h"

#include <cstdlib>
#include <mutex>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QtGlobal>

#include "platform/appkit/images/PNGDecoder.h"
#include "platform/foundation/ImageHeader.h"

namespace appkit {

using foundation::countJPEGScans;
using foundation::ImageFormat;
using foundation::ImageHeader;
using foundation::readerFormatName;
using foundation::readImageHeader;

namespace {
// Set on a thread while it runs Qt's image readers. Their libraries report a
// torn or hostile file as a warning ("libpng error: Read Error"); the file is
// another program's, so the widget stays silent and only the result counts.
thread_local bool decoding = false;
QtMessageHandler outsideDecoders = nullptr;

void quietInsideDecoders(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (decoding && type != QtFatalMsg) return;
  if (outsideDecoders) outsideDecoders(type, context, message);
}

struct Decoding {
  Decoding() { decoding = true; }
  ~Decoding() { decoding = false; }
  Decoding(const Decoding&) = delete;
  Decoding& operator=(const Decoding&) = delete;
};

void setUpReadersOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    QImageReader::setAllocationLimit(kImageAllocationLimitMegabytes);
    // Messages outside the readers still reach whatever handler was in place.
    outsideDecoders = qInstallMessageHandler(quietInsideDecoders);
  });
}

bool tooLarge(std::int64_t width, std::int64_t height) {
  return width * height > kMaxDecodedImagePixels;
}

// Whether decoded pixels have the header's shape, give or take the pixel that
// a scaled decode rounds off on each side. The header's size is what the image
// is laid out and drawn at; pixels of another shape would be drawn distorted,
// and possibly at a size their own would never need.
bool hasHeaderShape(const QImage& image, const ImageHeader& header) {
  const std::int64_t crossed =
      std::int64_t{image.width()} * header.height - std::int64_t{image.height()} * header.width;
  return std::abs(crossed) <= std::max(header.width, header.height);
}

// The formats other than PNG, through the header's own Qt reader alone.
ImageDecodeResult readWithQt(QIODevice& device, const ImageHeader& header,
                             std::optional<int> longestSide);

QSize fitted(QSize size, int longestSide) {
  if (std::max(size.width(), size.height()) <= longestSide) return size;
  return size.scaled(longestSide, longestSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}
}  // namespace

ImageDecodeResult decodeImage(std::string_view bytes, std::optional<int> longestSide) {
  const auto header = readImageHeader(bytes);
  if (!header) return {ImageDecodeStatus::NotAnImage, {}};
  if (tooLarge(header->width, header->height)) return {ImageDecodeStatus::TooLarge, {}};
  if (header->format == ImageFormat::JPEG && countJPEGScans(bytes, kMaxJPEGScans) > kMaxJPEGScans) {
    return {ImageDecodeStatus::TooManyScans, {}};
  }
  // The caller's bytes stay put for the call; the reader sees them in place.
  QBuffer buffer;
  buffer.setData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (!buffer.open(QIODevice::ReadOnly)) return {ImageDecodeStatus::Broken, {}};
  return decodeImage(buffer, *header, longestSide);
}

ImageDecodeResult decodeImage(QIODevice& device, const ImageHeader& header,
                              std::optional<int> longestSide) {
  setUpReadersOnce();
  const Decoding quiet;
  QImage image;
  if (header.format == ImageFormat::PNG) {
    auto decoded = decodePNG(device, longestSide.value_or(0));
    if (!decoded) return {ImageDecodeStatus::Broken, {}};
    image = std::move(*decoded);
  } else {
    auto read = readWithQt(device, header, longestSide);
    if (read.status != ImageDecodeStatus::Decoded) return read;
    image = std::move(read.image);
  }
  if (tooLarge(image.width(), image.height())) return {ImageDecodeStatus::TooLarge, {}};
  if (longestSide && std::max(image.width(), image.height()) > *longestSide) {
    image = image.scaled(fitted(image.size(), *longestSide), Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
  }
  if (!hasHeaderShape(image, header)) return {ImageDecodeStatus::Broken, {}};
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
  }
  return {ImageDecodeStatus::Decoded, std::move(image)};
}

namespace {
ImageDecodeResult readWithQt(QIODevice& device, const ImageHeader& header,
                             std::optional<int> longestSide) {
  // The header's format, and that reader alone: without this, Qt would try
  // every installed reader when the named one declines.
  QImageReader reader(&device, readerFormatName(header.format));
  reader.setAutoDetectImageFormat(false);
  if (!reader.canRead()) return {ImageDecodeStatus::Broken, {}};
  // The reader's own idea of the size may be larger than the header's (a
  // GIF's frame can exceed its screen).
  const QSize claimed = reader.size();
  if (claimed.isValid() && tooLarge(claimed.width(), claimed.height())) {
    return {ImageDecodeStatus::TooLarge, {}};
  }
  if (longestSide && claimed.isValid()) reader.setScaledSize(fitted(claimed, *longestSide));

  QImage image;
  if (!reader.read(&image) || image.isNull()) return {ImageDecodeStatus::Broken, {}};
  return {ImageDecodeStatus::Decoded, std::move(image)};
}
}  // namespace

}  // namespace appkit
