/*
 * Serves an image reader's reads by file position while a callback sees the bytes in order. Reads
 * from the reader and from passTheRest both go through readSpan, which moves passed_ forward, so
 * rereading earlier bytes hands on nothing twice. A failure sets failed_ and is permanent.
 */
#include "platform/appkit/images/ImageFileDevice.h"

#include <algorithm>
#include <string>

namespace appkit {

namespace {
constexpr std::size_t kCatchUpPiece = 16 << 10;
}  // namespace

// Keeps a reference to `file`, which must outlive the device.
ImageFileDevice::ImageFileDevice(const foundation::ReadableFile& file, std::size_t maxLength,
                                 Passing passing)
    : file_(file), maxLength_(maxLength), passing_(std::move(passing)) {
  open(QIODevice::ReadOnly);
}

bool ImageFileDevice::readSpan(std::size_t from, std::size_t count, char* into, std::size_t& got) {
  got = 0;
  if (failed_) return false;
  // Bytes a reader skipped by seeking forward go past first, in order.
  if (from > passed_) {
    // Each inner call starts exactly at passed_, so it never recurses further.
    std::string skipped(std::min(kCatchUpPiece, from - passed_), '\0');
    while (passed_ < from) {
      std::size_t n = 0;
      if (!readSpan(passed_, std::min(skipped.size(), from - passed_), skipped.data(), n)) {
        return false;
      }
      if (n == 0) return true;  // the file ends before `from`
    }
  }
  // Allows one byte beyond the cap so growth shows: with a cap of 100, 16 bytes from 96 become 5,
  // and getting all 5 fails.
  if (from + count > maxLength_ + 1) count = maxLength_ + 1 - std::min(from, maxLength_ + 1);
  const auto read = file_.readAt(from, into, count);
  if (!read) {
    failed_ = true;
    return false;
  }
  got = *read;
  if (from + got > maxLength_) {
    failed_ = true;  // the file grew past its cap
    return false;
  }
  if (from + got > passed_) {
    // With passed_ 10, from 6 and 8 bytes read, the last 4 are new.
    const std::size_t unseen = from + got - passed_;
    if (!passing_(std::string_view(into + (passed_ - from), unseen))) {
      failed_ = true;
      return false;
    }
    passed_ = from + got;
  }
  return true;
}

qint64 ImageFileDevice::readData(char* data, qint64 maxSize) {
  std::size_t got = 0;
  if (!readSpan(std::size_t(pos()), std::size_t(maxSize), data, got)) return -1;
  return qint64(got);
}

bool ImageFileDevice::passTheRest() {
  std::string piece(kCatchUpPiece, '\0');
  for (;;) {
    std::size_t got = 0;
    if (!readSpan(passed_, piece.size(), piece.data(), got)) return false;
    if (got == 0) return true;
  }
}

}  // namespace appkit
