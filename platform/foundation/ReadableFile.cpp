/*
 * Reads an already opened file by position, whole, in part or piece by piece. Every read goes
 * through one helper that retries until the request is filled or the file ends, so a count shorter
 * than asked means the end of the file. No read moves the descriptor's own offset, so one leaves
 * no position behind for the next.
 */
#include "platform/foundation/ReadableFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace foundation {

namespace {
// Reads at `offset` until `length` bytes are in or the file ends; the count
// read, or -1 on an error.
ssize_t preadFully(int fd, char* into, std::size_t length, off_t offset) {
  std::size_t filled = 0;
  while (filled < length) {
    const ssize_t n = ::pread(fd, into + filled, length - filled, offset + off_t(filled));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(filled);
}
}  // namespace

std::optional<Data> ReadableFile::readPrefix(std::size_t count) const {
  // Capping at the size seen at the open keeps a huge `count` from allocating more than that.
  std::string bytes(std::min(count, length_), '\0');
  const ssize_t n = preadFully(fd_.get(), bytes.data(), bytes.size(), 0);
  if (n < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(n));
  return Data(std::move(bytes));
}

std::optional<std::size_t> ReadableFile::readAt(std::size_t offset, char* into,
                                                std::size_t count) const {
  const ssize_t n = preadFully(fd_.get(), into, count, off_t(offset));
  if (n < 0) return std::nullopt;
  return static_cast<std::size_t>(n);
}

std::optional<Data> ReadableFile::readToEnd(std::size_t maxLength) const {
  if (length_ > maxLength) return std::nullopt;
  // One byte more than the size seen at the open tells a file that grew.
  std::string bytes;
  bytes.resize(length_ + 1);
  std::size_t filled = 0;
  for (;;) {
    const ssize_t n =
        preadFully(fd_.get(), bytes.data() + filled, bytes.size() - filled, off_t(filled));
    if (n < 0) return std::nullopt;
    filled += static_cast<std::size_t>(n);
    if (filled < bytes.size()) break;  // the end of the file
    if (bytes.size() > maxLength) return std::nullopt;
    // Growth stops one byte past the limit, enough to prove the file too long. With a length of 10
    // and a limit of 15 the buffer goes from 11 to 16 bytes, and filling all 16 gives none.
    bytes.resize(std::min(bytes.size() * 2, maxLength + 1));
  }
  if (filled > maxLength) return std::nullopt;
  bytes.resize(filled);
  return Data(std::move(bytes));
}

bool ReadableFile::readInPieces(std::size_t maxLength, std::size_t pieceLength,
                                const std::function<void(std::string_view)>& piece) const {
  std::string buffer(std::max<std::size_t>(pieceLength, 1), '\0');
  std::size_t offset = 0;
  for (;;) {
    const ssize_t n = preadFully(fd_.get(), buffer.data(), buffer.size(), off_t(offset));
    if (n < 0) return false;
    offset += static_cast<std::size_t>(n);
    // Checked before the handover, so `piece` never sees bytes past the limit, though it may
    // already have had earlier pieces when false comes back.
    if (offset > maxLength) return false;
    if (n > 0) piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    if (static_cast<std::size_t>(n) < buffer.size()) return true;
  }
}

}  // namespace foundation
