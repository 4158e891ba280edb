#include "bridge/ArtworkImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <mutex>

#include "platform/foundation/ImageHeader.h"
#include "protocol/Contract.h"

namespace bridge {

namespace {

// Qt's own allocation limit, set explicitly: its default differs between
// releases, and a header may lie about the size.
constexpr int kAllocationLimitMegabytes = 256;

bool withinPixelCap(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width * height <= protocol::kMaxArtworkPixels;
}

QSize fitted(QSize size) {
  const int side = protocol::kArtworkLongestSide;
  if (std::max(size.width(), size.height()) <= side) return size;
  return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The widget's formats are read by our own header parse alone: bytes that
// Qt would take for one of them but the parse refuses are not converted.
bool isWidgetFormat(const QByteArray& format) {
  for (const auto f :
       {foundation::ImageFormat::PNG, foundation::ImageFormat::JPEG, foundation::ImageFormat::GIF,
        foundation::ImageFormat::BMP, foundation::ImageFormat::WebP}) {
    if (format == foundation::readerFormatName(f)) return true;
  }
  return false;
}

std::optional<std::string> convertedToPNG(const std::string& bytes) {
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(kAllocationLimitMegabytes); });
  QBuffer buffer;
  buffer.setData(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead() || isWidgetFormat(reader.format())) return std::nullopt;
  // The size from the header, before any pixel is decoded.
  const QSize size = reader.size();
  if (!size.isValid() || !withinPixelCap(size.width(), size.height())) return std::nullopt;
  reader.setScaledSize(fitted(size));
  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  if (std::max(image.width(), image.height()) > protocol::kArtworkLongestSide) {
    image = image.scaled(fitted(image.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  QByteArray png;
  QBuffer out(&png);
  if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG")) return std::nullopt;
  return png.toStdString();
}

}  // namespace

std::optional<std::string> artworkForWidget(std::string bytes) {
  if (bytes.size() > protocol::kMaxArtworkFileLength) return std::nullopt;
  if (const auto header = foundation::readImageHeader(bytes)) {
    if (!withinPixelCap(header->width, header->height)) return std::nullopt;
    if (header->format == foundation::ImageFormat::JPEG &&
        foundation::countJPEGScans(bytes, protocol::kMaxArtworkJPEGScans) >
            protocol::kMaxArtworkJPEGScans) {
      return std::nullopt;
    }
    return bytes;
  }
  return convertedToPNG(bytes);
}

}  // namespace bridge
