#pragma once

// Image bytes for tests: ordinary pictures, and files made to hurt a decoder
// that picks its reader from the content or trusts a header.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

namespace hostile {

inline QImage solid(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

// A noisy picture, so that its compressed data is long enough to cut short.
inline QImage noise(int width, int height = 0) {
  QImage image(width, height ? height : width, QImage::Format_ARGB32);
  quint32 state = 12345;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      state = state * 1664525u + 1013904223u;
      image.setPixel(x, y, 0xff000000u | (state >> 8));
    }
  }
  return image;
}

inline QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  return bytes;
}

// The format Qt's reader would pick from the content, with every installed
// reader allowed to look: what a decoder that sniffs the content would use.
inline QByteArray sniffedFormat(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  return reader.canRead() ? reader.format() : QByteArray();
}

inline QByteArray bigEndian32(quint32 value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

inline QByteArray littleEndian(quint32 value, int size) {
  QByteArray bytes;
  for (int i = 0; i < size; ++i) bytes += char((value >> (8 * i)) & 0xff);
  return bytes;
}

inline quint32 crc32(const QByteArray& bytes) {
  quint32 crc = 0xffffffffu;
  for (char byte : bytes) {
    crc ^= static_cast<quint8>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG-style chunk, as MNG uses them too.
inline QByteArray pngChunk(const char* type, const QByteArray& payload) {
  const QByteArray body = QByteArray(type) + payload;
  const quint32 crc = crc32(body);
  return bigEndian32(static_cast<quint32>(payload.size())) + body + bigEndian32(crc);
}

// A well-formed PNG header claiming a size, followed by a scrap of data.
inline QByteArray pngClaiming(quint32 width, quint32 height) {
  QByteArray header = bigEndian32(width) + bigEndian32(height);
  header += QByteArray::fromHex("0806000000");  // 8-bit RGBA
  return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) +
         pngChunk("IDAT", QByteArray::fromHex("789c636000000002000155")) + pngChunk("IEND", {});
}

// A baseline JPEG header (tables, frame, scan) claiming a size, and no image data.
inline QByteArray jpegClaiming(quint16 width, quint16 height) {
  QByteArray bytes = QByteArray::fromHex("ffd8");
  bytes += QByteArray::fromHex("ffdb004300") + QByteArray(64, '\x01');
  bytes += QByteArray::fromHex("ffc0001108");
  bytes += char(height >> 8);
  bytes += char(height & 0xff);
  bytes += char(width >> 8);
  bytes += char(width & 0xff);
  bytes += QByteArray::fromHex("03011100021100031100");
  bytes += QByteArray::fromHex("ffda000c03010002000300003f00");
  bytes += QByteArray(16, '\0') + QByteArray::fromHex("ffd9");
  return bytes;
}

// A real progressive JPEG with `extraScans` empty scans added before its end,
// each a copy of its last scan's header with no data, and its frame made to
// claim `side` by `side` pixels (0 keeps its own size). A decoder makes a pass
// over the whole frame for every scan.
inline QByteArray jpegWithEmptyScans(int extraScans, int side = 0) {
  QByteArray bytes = encoded(noise(32), "JPEG", true);
  const qsizetype lastScan = bytes.lastIndexOf(QByteArray::fromHex("ffda"));
  const int length = (quint8(bytes[lastScan + 2]) << 8) | quint8(bytes[lastScan + 3]);
  const QByteArray header = bytes.mid(lastScan, 2 + length);
  QByteArray scans;
  for (int i = 0; i < extraScans; ++i) scans += header;
  bytes.insert(bytes.size() - 2, scans);  // before the end-of-image marker
  if (side > 0) {
    const qsizetype frame = bytes.indexOf(QByteArray::fromHex("ffc2"));
    bytes[frame + 5] = char(side >> 8);
    bytes[frame + 6] = char(side & 0xff);
    bytes[frame + 7] = char(side >> 8);
    bytes[frame + 8] = char(side & 0xff);
  }
  return bytes;
}

// A small MNG whose two nested loops repeat their frame without end.
inline QByteArray mngWithNestedLoops() {
  QByteArray header;
  for (quint32 field : {1u, 1u, 1u, 0u, 0u, 0u, 0u}) header += bigEndian32(field);
  const QByteArray endless = bigEndian32(0x7fffffffu);
  QByteArray ihdr = bigEndian32(1) + bigEndian32(1) + QByteArray::fromHex("0800000000");
  return QByteArray::fromHex("8a4d4e470d0a1a0a") + pngChunk("MHDR", header) +
         pngChunk("LOOP", QByteArray(1, '\0') + endless) +
         pngChunk("LOOP", QByteArray(1, '\1') + endless) + pngChunk("IHDR", ihdr) +
         pngChunk("IDAT", QByteArray::fromHex("789c636000000002000155")) + pngChunk("IEND", {}) +
         pngChunk("ENDL", QByteArray(1, '\1')) + pngChunk("ENDL", QByteArray(1, '\0')) +
         pngChunk("MEND", {});
}

// An icon whose directory says 16 by 16 and whose one entry is a PNG.
inline QByteArray icoHolding(const QByteArray& png) {
  return QByteArray::fromHex("000001000100") + QByteArray::fromHex("10100000") +
         littleEndian(1, 2) + littleEndian(32, 2) + littleEndian(quint32(png.size()), 4) +
         littleEndian(22, 4) + png;
}

// A Mac icon file with one 1024-point entry holding a PNG.
inline QByteArray icnsHolding(const QByteArray& png) {
  const QByteArray entry = QByteArray("ic10") + bigEndian32(quint32(8 + png.size())) + png;
  return QByteArray("icns") + bigEndian32(quint32(8 + entry.size())) + entry;
}

// A 1 by 1 GIF of two frames from a red and blue palette: the first red, the
// second blue.
inline QByteArray twoFrameGif() {
  QByteArray bytes("GIF89a");
  bytes += QByteArray::fromHex(
      "01000100"
      "80"
      "0000");  // screen, 2-entry global palette
  bytes += QByteArray::fromHex(
      "ff0000"
      "0000ff");
  const auto frame = [](const char* pixel) {
    return QByteArray::fromHex(
               "21f904000a0000"
               "00") +  // 0.1 s a frame
           QByteArray::fromHex(
               "2c000000000100010000"
               "02"
               "02") +
           QByteArray::fromHex(pixel) + QByteArray(1, '\0');
  };
  bytes += frame("4401");  // LZW codes clear, 0, end
  bytes += frame("4c01");  // clear, 1, end
  return bytes + ";";
}

}  // namespace hostile
