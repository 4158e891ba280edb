#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/foundation/Data.h"
#include "platform/foundation/FileDescriptor.h"

namespace foundation {

// A regular file, opened once and checked by the file manager, that is read by
// position: its first bytes on one thread and the whole of it later on
// another, without its name being looked up again in between.
class ReadableFile {
 public:
  // `length` is the file's size when it was opened.
  ReadableFile(FileDescriptor fd, std::size_t length) : fd_(std::move(fd)), length_(length) {}

  std::size_t length() const { return length_; }
  // Up to `count` bytes from the start, fewer where the file ends sooner;
  // none when it cannot be read.
  std::optional<Data> readPrefix(std::size_t count) const;
  // The file from its start to its end as it is now (the writer may grow or
  // truncate it meanwhile); none past `maxLength` bytes or on a read error.
  std::optional<Data> readToEnd(std::size_t maxLength) const;
  // Up to `count` bytes from `offset` into `into`, fewer where the file ends;
  // none on a read error.
  std::optional<std::size_t> readAt(std::size_t offset, char* into, std::size_t count) const;
  // The same content handed to `piece` in pieces of at most `pieceLength`
  // bytes, without holding it all; false past `maxLength` or on an error.
  bool readInPieces(std::size_t maxLength, std::size_t pieceLength,
                    const std::function<void(std::string_view)>& piece) const;

 private:
  FileDescriptor fd_;
  std::size_t length_;
};

}  // namespace foundation
