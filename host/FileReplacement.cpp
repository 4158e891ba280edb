#include "host/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/foundation/FileDescriptor.h"
#include "protocol/AtomicFile.h"

namespace host {

namespace {

// The path of an open folder, for a message.
std::string folderPath(int fd) {
  char path[4096];
  const ssize_t length =
      ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  return length > 0 ? std::string(path, std::size_t(length)) : std::string("?");
}

// Why another user could replace what is written in the folder open at `dir`,
// or in it by replacing a folder above it; none when no one but the user (and
// root) can. The owner of a folder may rename anything in it, sticky or not.
// Group write is the user's own where the group is theirs (Debian's private
// groups); anyone else's must be held back by the sticky bit.
std::optional<std::string> replaceableByOthers(int dir) {
  foundation::FileDescriptor folder(::fcntl(dir, F_DUPFD_CLOEXEC, 0));
  struct stat info {};
  for (int depth = 0; depth < 256 && folder.valid() && ::fstat(folder.get(), &info) == 0; ++depth) {
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
      return "the folder " + folderPath(folder.get()) + " belongs to another user (" +
             std::to_string(info.st_uid) + "), who may replace what is written in it";
    }
    const bool othersWrite =
        (info.st_mode & S_IWOTH) || ((info.st_mode & S_IWGRP) && info.st_gid != ::getegid());
    if (othersWrite && !(info.st_mode & S_ISVTX)) {
      return "the folder " + folderPath(folder.get()) +
             " is writable by others without the sticky bit";
    }
    // No permission is needed to look at a folder above: O_PATH.
    foundation::FileDescriptor parent(
        ::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat above {};
    if (!parent.valid() || ::fstat(parent.get(), &above) != 0) break;
    if (above.st_dev == info.st_dev && above.st_ino == info.st_ino) return std::nullopt;  // "/"
    folder = std::move(parent);
  }
  return "cannot look at the folders above " + folderPath(dir);
}

}  // namespace

protocol::Result<bool> replaceFile(const std::string& path, const QByteArray& bytes,
                                   unsigned mode) {
  using Failure = protocol::Result<bool>;
  const QFileInfo info(QString::fromStdString(path));
  const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
  if (!QDir().mkpath(info.absolutePath()))
    return Failure::failure("cannot make the folder " + folder);
  const foundation::FileDescriptor directory(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) {
    return Failure::failure("cannot open the folder " + folder + ": " + std::strerror(errno));
  }
  if (const auto unsafe = replaceableByOthers(directory.get())) return Failure::failure(*unsafe);
  return protocol::replaceFileDurably(directory.get(),
                                      QFile::encodeName(info.fileName()).toStdString(),
                                      std::string_view(bytes.constData(), bytes.size()), mode);
}

protocol::Result<bool> replaceUserFile(const std::string& path, std::string_view bytes) {
  using Failure = protocol::Result<bool>;
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return Failure::failure(path + " names a folder, not a file");
  }
  const foundation::FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) {
    return Failure::failure("cannot open the folder " + folder + ": " + std::strerror(errno));
  }
  if (const auto unsafe = replaceableByOthers(dir.get())) return Failure::failure(*unsafe);
  return protocol::replaceFileAtomically(dir.get(), name, bytes);
}

}  // namespace host
