#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/foundation/FileDescriptor.h"

namespace foundation {

FileManager& FileManager::defaultManager() {
  static FileManager manager;
  return manager;
}

namespace {
bool isSinglePathComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The effective user never changes in this process; asking once saves a system
// call on every poll.
uid_t effectiveUser() {
  static const uid_t user = ::geteuid();
  return user;
}

// A directory no other user may list, enter or change: what the user's runtime
// directory is required to be, and so must the container within it.
bool isPrivateDirectory(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == effectiveUser() && (info.st_mode & 077) == 0;
}

// A file only the user could have put there, and that can be read to its end
// without waiting on another device's server.
bool isReadableFile(const struct stat& file, const struct stat& directory) {
  return S_ISREG(file.st_mode) && file.st_uid == effectiveUser() && file.st_dev == directory.st_dev;
}

struct PathParts {
  std::string directory;
  std::string name;
};

std::optional<PathParts> splitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  PathParts parts{slash == 0 ? std::string(1, '/') : path.substr(0, slash), path.substr(slash + 1)};
  if (!isSinglePathComponent(parts.name)) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<URL> FileManager::containerURLForSecurityApplicationGroupIdentifier(
    const std::string& groupIdentifier) const {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/' || !isSinglePathComponent(groupIdentifier)) {
    return std::nullopt;
  }
  struct stat info {};
  if (::stat(runtime, &info) != 0 || !isPrivateDirectory(info)) return std::nullopt;
  std::string path(runtime);
  if (!path.ends_with('/')) path += '/';
  path += "group-containers/" + groupIdentifier;
  // lstat: a container that is a link could lead anywhere, a stalled mount too.
  if (::lstat(path.c_str(), &info) != 0 || !isPrivateDirectory(info)) return std::nullopt;
  return URL::fileURLWithPath(path);
}

std::optional<Data> FileManager::contentsOfURL(const URL& url, std::size_t maxLength) const {
  if (!url.isFileURL()) return std::nullopt;
  const auto parts = splitPath(url.path());
  if (!parts) return std::nullopt;
  const FileDescriptor directory(
      ::open(parts->directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return std::nullopt;
  // O_NOFOLLOW: a link is refused without its target being looked at.
  // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer
  // forever. Whatever is not a regular file is refused before it is read.
  const FileDescriptor fd(::openat(directory.get(), parts->name.c_str(),
                                   O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  struct stat directoryInfo {};
  if (::fstat(fd.get(), &info) != 0 || ::fstat(directory.get(), &directoryInfo) != 0 ||
      !isReadableFile(info, directoryInfo)) {
    return std::nullopt;
  }
  if (static_cast<std::size_t>(info.st_size) > maxLength) return std::nullopt;

  // The writer may grow or truncate the file while it is read: read to the end
  // of whatever is there, bounded by maxLength.
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > maxLength) return std::nullopt;
      bytes.resize(std::min(bytes.size() * 2, maxLength + 1));
    }
    const std::size_t wanted = bytes.size() - filled;
    const ssize_t n = ::read(fd.get(), bytes.data() + filled, wanted);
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

std::shared_ptr<ReadableFile> FileManager::fileForReadingURL(const URL& url,
                                                             std::size_t maxLength) const {
  if (!url.isFileURL()) return nullptr;
  const auto parts = splitPath(url.path());
  if (!parts) return nullptr;
  const FileDescriptor directory(
      ::open(parts->directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return nullptr;
  // Opened and checked as contentsOfURL does.
  FileDescriptor fd(::openat(directory.get(), parts->name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  if (fd.get() < 0) return nullptr;
  struct stat info {};
  struct stat directoryInfo {};
  if (::fstat(fd.get(), &info) != 0 || ::fstat(directory.get(), &directoryInfo) != 0 ||
      !isReadableFile(info, directoryInfo) || static_cast<std::size_t>(info.st_size) > maxLength) {
    return nullptr;
  }
  return std::make_shared<ReadableFile>(fd.release(), static_cast<std::size_t>(info.st_size));
}

std::optional<Date> FileManager::modificationDateOfURL(const URL& url) const {
  if (!url.isFileURL()) return std::nullopt;
  const auto parts = splitPath(url.path());
  if (!parts) return std::nullopt;
  struct stat info {};
  struct stat directoryInfo {};
  if (::lstat(url.path().c_str(), &info) != 0 ||
      ::stat(parts->directory.c_str(), &directoryInfo) != 0 ||
      !isReadableFile(info, directoryInfo)) {
    return std::nullopt;
  }
  return Date::fromSecondsAndNanoseconds(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

}  // namespace foundation
