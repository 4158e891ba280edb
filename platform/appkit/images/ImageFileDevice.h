#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include <QIODevice>

#include "platform/foundation/ReadableFile.h"

namespace appkit {

// A picture's file as a device that an image reader decodes from, read by
// position as the reader goes, so the file is never in memory whole. Every
// byte is handed to `passing` once, in the file's order, before the reader
// sees it (bytes a reader skips over included); when `passing` answers false,
// or the file runs past `maxLength`, reading fails from there on.
class ImageFileDevice : public QIODevice {
 public:
  using Passing = std::function<bool(std::string_view bytes)>;

  ImageFileDevice(const foundation::ReadableFile& file, std::size_t maxLength, Passing passing);

  bool isSequential() const override { return false; }
  // The file's length when it was opened.
  qint64 size() const override { return qint64(file_.length()); }
  // Hands what no reader asked for, to the file's end, to `passing`; false
  // when reading failed, now or before.
  bool passTheRest();

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  // Reads [from, to) of the file into `into` and hands its unseen part on.
  bool readSpan(std::size_t from, std::size_t count, char* into, std::size_t& got);

  const foundation::ReadableFile& file_;
  std::size_t maxLength_;
  Passing passing_;
  std::size_t passed_ = 0;  // bytes handed on so far, from the start
  bool failed_ = false;
};

}  // namespace appkit
