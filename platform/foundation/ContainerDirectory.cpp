#include "platform/foundation/ContainerDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/FileChecks.h"
#include "platform/foundation/FileDescriptor.h"

namespace foundation {

using namespace file_checks;

std::unique_ptr<ContainerDirectory> ContainerDirectory::open(const std::string& runtime,
                                                             const std::string& groupIdentifier) {
  if (runtime.empty() || runtime[0] != '/' || !isSinglePathComponent(groupIdentifier)) {
    return nullptr;
  }
  // Held too (followed if it is a link, as the base-directory rules allow), so
  // that each look at the container sees at once whether it was opened to others.
  FileDescriptor runtimeFd(::open(runtime.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!runtimeFd.valid() || ::fstat(runtimeFd.get(), &info) != 0 || !isPrivateDirectory(info)) {
    return nullptr;
  }
  std::string path(runtime);
  if (!path.ends_with('/')) path += '/';
  path += "group-containers/" + groupIdentifier;
  // O_NOFOLLOW: a container that is a link could lead anywhere, a stalled
  // mount too. The checks are made on what was opened, so nothing can be
  // swapped in between them and the reads.
  FileDescriptor fd(
      ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !isPrivateDirectory(info)) return nullptr;
  return std::unique_ptr<ContainerDirectory>(
      new ContainerDirectory(std::move(runtimeFd), std::move(fd), info, std::move(path)));
}

ContainerDirectory::ContainerDirectory(FileDescriptor runtime, FileDescriptor fd,
                                       const struct stat& info, std::string path)
    : runtime_(std::move(runtime)),
      fd_(std::move(fd)),
      info_(info),
      path_(std::move(path)),
      url_(URL::fileURLWithPath(path_)) {}

ContainerDirectory::~ContainerDirectory() = default;

bool ContainerDirectory::isStillInPlace() const {
  // While the directory is held open its inode cannot be reused, so the same
  // device and inode at the path mean the same directory. The runtime
  // directory, opened to others, makes the container theirs to replace.
  struct stat info {};
  struct stat runtime {};
  return ::lstat(path_.c_str(), &info) == 0 && isPrivateDirectory(info) &&
         info.st_dev == info_.st_dev && info.st_ino == info_.st_ino &&
         ::fstat(runtime_.get(), &runtime) == 0 && isPrivateDirectory(runtime);
}

std::optional<Data> ContainerDirectory::contentsOfFile(const std::string& name,
                                                       std::size_t maxLength) const {
  if (!isSinglePathComponent(name)) return std::nullopt;
  const FileDescriptor fd(openForReading(fd_.get(), name.c_str()));
  if (fd.get() < 0) return std::nullopt;
  return readOpenedFile(fd.get(), info_.st_dev, maxLength);
}

std::optional<Date> ContainerDirectory::modificationDateOfFile(const std::string& name) const {
  if (!isSinglePathComponent(name)) return std::nullopt;
  struct stat info {};
  if (::fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !isReadableFile(info, info_.st_dev)) {
    return std::nullopt;
  }
  return Date::fromSecondsAndNanoseconds(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

}  // namespace foundation
