#include "platform/foundation/FileChecks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace foundation::file_checks {

bool isSinglePathComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

uid_t effectiveUser() {
  // Asked once: it saves a system call on every poll.
  static const uid_t user = ::geteuid();
  return user;
}

bool isPrivateDirectory(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == effectiveUser() && (info.st_mode & 077) == 0;
}

bool isReadableFile(const struct stat& file, dev_t directoryDevice) {
  return S_ISREG(file.st_mode) && file.st_uid == effectiveUser() && file.st_dev == directoryDevice;
}

int openForReading(int directory, const char* name) {
  // O_NOFOLLOW: a link is refused without its target being looked at.
  // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer
  // forever; whatever is not a regular file is refused before it is read.
  return ::openat(directory, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
}

std::optional<Data> readOpenedFile(int fd, dev_t directoryDevice, std::size_t maxLength) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !isReadableFile(info, directoryDevice)) return std::nullopt;
  if (static_cast<std::size_t>(info.st_size) > maxLength) return std::nullopt;

  // The writer may grow or truncate the file while it is read: read to the end
  // of whatever is there, bounded by maxLength. One byte more than the size
  // lets a file that kept its size end in a single read.
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > maxLength) return std::nullopt;
      bytes.resize(std::min(bytes.size() * 2, maxLength + 1));
    }
    const std::size_t wanted = bytes.size() - filled;
    const ssize_t n = ::read(fd, bytes.data() + filled, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(n);
    // A regular file gives less than asked for only at its end.
    if (static_cast<std::size_t>(n) < wanted) break;
  }
  if (filled > maxLength) return std::nullopt;
  bytes.resize(filled);
  return Data(std::move(bytes));
}

}  // namespace foundation::file_checks
