/*
 * Finds the application-group container under XDG_RUNTIME_DIR, and reads files or their dates by
 * URL, giving none or null when a check fails. The URL methods split the path into directory and
 * name, then require a regular file of the user's on that directory's device. The container can
 * also be held open between calls, guarded by a mutex and opened again when the environment, the
 * group or the directory on disk has changed.
 */
#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/foundation/FileDescriptor.h"

#include "platform/foundation/FileChecks.h"

namespace foundation {

FileManager& FileManager::defaultManager() {
  static FileManager manager;
  return manager;
}

using namespace file_checks;

namespace {
struct PathParts {
  std::string directory;
  std::string name;
};

// "/tmp/a.json" gives "/tmp" and "a.json"; "/tmp/" gives an empty name and so none.
std::optional<PathParts> splitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // For "/a.json" the slash is at 0 and the part before it is empty, so the directory is written
  // as "/".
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
  // stat follows a link here, as the runtime directory may be one; the container below may not.
  if (::stat(runtime, &info) != 0 || !isPrivateDirectory(info)) return std::nullopt;
  std::string path(runtime);
  if (!path.ends_with('/')) path += '/';
  path += "group-containers/" + groupIdentifier;
  // lstat: a container that is a link could lead anywhere, a stalled mount too.
  if (::lstat(path.c_str(), &info) != 0 || !isPrivateDirectory(info)) return std::nullopt;
  return URL::fileURLWithPath(path);
}

std::shared_ptr<const ContainerDirectory>
FileManager::containerDirectoryForSecurityApplicationGroupIdentifier(
    const std::string& groupIdentifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtimePath = runtime ? runtime : "";
  // Covers the check as well as the replacement, so that held_ and the runtime and group it was
  // opened for change together.
  const std::lock_guard lock(heldMutex_);
  if (held_ && runtimePath == heldRuntime_ && groupIdentifier == heldGroup_ &&
      held_->isStillInPlace()) {
    return held_;
  }
  // Callers that still have the old directory keep it open through their own shared_ptr. If
  // opening fails, held_ stays null and the next call tries again.
  held_.reset();
  if (!runtime) return nullptr;
  held_ = ContainerDirectory::open(runtimePath, groupIdentifier);
  heldRuntime_ = runtimePath;
  heldGroup_ = groupIdentifier;
  return held_;
}

std::optional<Data> FileManager::contentsOfURL(const URL& url, std::size_t maxLength) const {
  if (!url.isFileURL()) return std::nullopt;
  const auto parts = splitPath(url.path());
  if (!parts) return std::nullopt;
  // Links in the folders above are followed; only the last component may not be one. The file is
  // opened relative to this descriptor, so the device compared below is that of the directory it
  // came from.
  const FileDescriptor directory(
      ::open(parts->directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return std::nullopt;
  const FileDescriptor fd(openForReading(directory.get(), parts->name.c_str()));
  if (fd.get() < 0) return std::nullopt;
  struct stat directoryInfo {};
  if (::fstat(directory.get(), &directoryInfo) != 0) return std::nullopt;
  return readOpenedFile(fd.get(), directoryInfo.st_dev, maxLength);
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
  FileDescriptor fd(openForReading(directory.get(), parts->name.c_str()));
  if (fd.get() < 0) return nullptr;
  struct stat info {};
  struct stat directoryInfo {};
  // The size is read only after the file is known to be regular. A file of exactly maxLength bytes
  // passes.
  if (::fstat(fd.get(), &info) != 0 || ::fstat(directory.get(), &directoryInfo) != 0 ||
      !isReadableFile(info, directoryInfo.st_dev) ||
      static_cast<std::size_t>(info.st_size) > maxLength) {
    return nullptr;
  }
  // Nothing has been read yet: the ReadableFile takes over the descriptor and the size seen at
  // this moment.
  return std::make_shared<ReadableFile>(std::move(fd), static_cast<std::size_t>(info.st_size));
}

std::optional<Date> FileManager::modificationDateOfURL(const URL& url) const {
  if (!url.isFileURL()) return std::nullopt;
  const auto parts = splitPath(url.path());
  if (!parts) return std::nullopt;
  struct stat info {};
  struct stat directoryInfo {};
  // lstat looks at a link itself, which then fails as not a regular file, while the directory may
  // be reached through one.
  if (::lstat(url.path().c_str(), &info) != 0 ||
      ::stat(parts->directory.c_str(), &directoryInfo) != 0 ||
      !isReadableFile(info, directoryInfo.st_dev)) {
    return std::nullopt;
  }
  return Date::fromSecondsAndNanoseconds(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

}  // namespace foundation
