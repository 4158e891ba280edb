#include "platform/appkit/images/PNGDecoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

#include <QBuffer>
#include <QByteArray>

namespace appkit {

namespace {

// libpng asks for exactly the bytes it needs next; a device that has fewer
// (a torn file, a read that failed) ends the decode.
void readFromDevice(png_structp png, png_bytep into, png_size_t length) {
  auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
  png_size_t filled = 0;
  while (filled < length) {
    const qint64 n = device->read(reinterpret_cast<char*>(into) + filled, qint64(length - filled));
    if (n <= 0) png_error(png, "torn");
    filled += png_size_t(n);
  }
}

// Errors go back to the decode through its jump; warnings are dropped. With
// either left unset, libpng would print them.
[[noreturn]] void fail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void ignore(png_structp, png_const_charp) {}

// Sums of premultiplied samples for one row of output pixels, each the mean
// of a block of `factor` by `factor` source pixels (fewer at the edges).
class BlockRow {
 public:
  BlockRow(int width, int factor) : sums_(std::size_t(width) * 4), factor_(factor) {}
  void add(const png_byte* bgra, int sourceWidth) {
    for (int x = 0; x < sourceWidth; ++x) {
      const png_byte* pixel = bgra + std::size_t(x) * 4;
      const std::uint32_t alpha = pixel[3];
      std::uint32_t* sum = &sums_[std::size_t(x / factor_) * 4];
      for (int c = 0; c < 3; ++c) sum[c] += (pixel[c] * alpha + 127) / 255;
      sum[3] += alpha;
    }
    ++rows_;
  }
  bool empty() const { return rows_ == 0; }
  // Writes the means into `line` (premultiplied ARGB words) and starts over.
  void flush(QRgb* line, int width, int sourceWidth) {
    for (int x = 0; x < width; ++x) {
      const int columns = std::min(factor_, sourceWidth - x * factor_);
      const std::uint32_t count = std::uint32_t(columns) * std::uint32_t(rows_);
      const std::uint32_t* sum = &sums_[std::size_t(x) * 4];
      const auto mean = [&](int c) { return (sum[c] + count / 2) / count; };
      line[x] = qRgba(int(mean(2)), int(mean(1)), int(mean(0)), int(mean(3)));
    }
    std::fill(sums_.begin(), sums_.end(), 0u);
    rows_ = 0;
  }

 private:
  std::vector<std::uint32_t> sums_;
  int factor_;
  int rows_ = 0;
};

// The decode proper, between libpng's setjmp and the caller's clean-up; no
// object with a destructor may live in this frame across the jump.
bool readRows(png_structp png, png_infop info, int factor, std::vector<png_byte>& row,
              QImage& pixels, BlockRow& blocks) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int sourceWidth = int(png_get_image_width(png, info));
  const int sourceHeight = int(png_get_image_height(png, info));
  int y = 0;
  for (int sourceY = 0; sourceY < sourceHeight; ++sourceY) {
    png_read_row(png, row.data(), nullptr);
    blocks.add(row.data(), sourceWidth);
    if ((sourceY + 1) % factor == 0 || sourceY + 1 == sourceHeight) {
      blocks.flush(reinterpret_cast<QRgb*>(pixels.scanLine(y++)), pixels.width(), sourceWidth);
    }
  }
  png_read_end(png, nullptr);
  return true;
}

// The same for an interlaced picture, whose rows come in passes over the
// whole of it.
bool readInterlaced(png_structp png, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<QImage> decodePNG(std::string_view bytes, int maxSide) {
  QBuffer buffer;
  buffer.setData(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
  if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
  return decodePNG(buffer, maxSide);
}

std::optional<QImage> decodePNG(QIODevice& device, int maxSide) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row;
  std::optional<QImage> result;
  std::optional<BlockRow> blocks;
  int factor = 1;
  QImage pixels;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &device, readFromDevice);
    png_read_info(png, info);
    // Every colour type to eight-bit blue, green, red, alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    // Interlaced rows come in several passes over the whole picture: those
    // are decoded whole (the caller has capped the header's size).
    if (passes == 1 && maxSide > 0) factor = std::max(1, std::max(width, height) / maxSide);
    pixels = QImage((width + factor - 1) / factor, (height + factor - 1) / factor,
                    QImage::Format_ARGB32_Premultiplied);
    if (!pixels.isNull() && png_get_rowbytes(png, info) == std::size_t(width) * 4) {
      row.resize(std::size_t(width) * 4);
      if (passes == 1) {
        blocks.emplace(pixels.width(), factor);
        if (readRows(png, info, factor, row, pixels, *blocks)) result = std::move(pixels);
      } else {
        pixels = QImage(width, height, QImage::Format_ARGB32);
        std::vector<png_bytep> rows(pixels.isNull() ? 0 : std::size_t(height));
        for (int y = 0; y < int(rows.size()); ++y) rows[std::size_t(y)] = pixels.scanLine(y);
        if (!rows.empty() && readInterlaced(png, rows)) {
          pixels.convertTo(QImage::Format_ARGB32_Premultiplied);
          result = std::move(pixels);
        }
      }
    }
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return result;
}

}  // namespace appkit
