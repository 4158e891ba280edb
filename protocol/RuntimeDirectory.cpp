/*
 * Finds the user's runtime directory and opens private directories inside it, giving either a
 * result or a reason in words. Ownership and mode are read from an open descriptor and not from
 * the path, so the answer is about the very directory that was opened. A runtime directory open to
 * others is refused, while a subdirectory of this user's is closed to them instead.
 */
#include "protocol/RuntimeDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace protocol {

namespace {

std::string systemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

Result<bool> checkPrivateDirectory(int fd, const std::string& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Result<bool>::failure(systemError(path));
  if (!S_ISDIR(info.st_mode)) return Result<bool>::failure(path + " is no directory");
  if (info.st_uid != ::geteuid()) {
    return Result<bool>::failure(path + " belongs to another user");
  }
  // Any bit for group or others is enough: mode 0750 leaves 050 here and is reported as "mode
  // 750".
  if ((info.st_mode & 077) != 0) {
    return Result<bool>::failure(
        path + " is open to other users (mode " + std::to_string((info.st_mode >> 6) & 7) +
        std::to_string((info.st_mode >> 3) & 7) + std::to_string(info.st_mode & 7) + ")");
  }
  return true;
}

Result<std::string> privateRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] == '\0') {
    return Result<std::string>::failure("XDG_RUNTIME_DIR is not set");
  }
  if (runtime[0] != '/') {
    return Result<std::string>::failure(std::string("XDG_RUNTIME_DIR ") + runtime +
                                        " is not an absolute path");
  }
  // Followed if it is a link, as the widget follows it.
  const foundation::FileDescriptor fd(::open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return Result<std::string>::failure(systemError(runtime));
  if (auto check = checkPrivateDirectory(fd.get(), runtime); !check) {
    return Result<std::string>::failure(check.error());
  }
  // "/run/user/1000//" becomes "/run/user/1000", so that a name can be added after one slash; a
  // lone "/" stays.
  std::string path(runtime);
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  return path;
}

Result<foundation::FileDescriptor> openPrivateSubdirectory(int parent,
                                                           const std::string& parentPath,
                                                           const std::string& name) {
  const std::string path = parentPath + "/" + name;
  // An entry that exists already is no error yet: the open and the checks below decide whether it
  // will do.
  if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
    return Result<foundation::FileDescriptor>::failure(systemError("cannot make " + path));
  }
  foundation::FileDescriptor fd(
      ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    // With O_NOFOLLOW and O_DIRECTORY, a link or a plain file in this place fails with one of
    // these two codes.
    if (errno == ELOOP || errno == ENOTDIR) {
      return Result<foundation::FileDescriptor>::failure(path + " is no directory (or a link)");
    }
    return Result<foundation::FileDescriptor>::failure(systemError(path));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0)
    return Result<foundation::FileDescriptor>::failure(systemError(path));
  // The owner is checked before the mode, because root could change the mode of another user's
  // directory too.
  if (info.st_uid != ::geteuid()) {
    return Result<foundation::FileDescriptor>::failure(path + " belongs to another user");
  }
  // Ours but open to others (made by hand, say): the widget would refuse it.
  if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0) {
    return Result<foundation::FileDescriptor>::failure(
        systemError("cannot close " + path + " to others"));
  }
  return fd;
}

}  // namespace protocol
