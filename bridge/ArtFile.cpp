/*
 * Opens a folder by its absolute path, then a file in it, with links refused at both stages.
 * openFolderWithoutLinks hands the whole path to the kernel in one call and turns to
 * openFolderStepByStep only on ENOSYS. The descriptor either one returns is the folder
 * openArtFileIn looks the name up in.
 */
#include "bridge/ArtFile.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace bridge {

using foundation::FileDescriptor;

FileDescriptor openFolderStepByStep(const char* path) {
  if (path[0] != '/') {
    errno = EINVAL;
    return {};
  }
  FileDescriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  char name[NAME_MAX + 1];
  // For "/a//b" this opens a under the root, then b under a. Repeated and trailing slashes are
  // skipped, so "/" alone gives the root.
  for (const char* p = path; folder.valid() && *p;) {
    while (*p == '/') ++p;
    if (!*p) break;
    std::size_t length = 0;
    while (p[length] && p[length] != '/') ++length;
    if (length > NAME_MAX) {
      folder.reset();
      errno = ENAMETOOLONG;
      return {};
    }
    std::memcpy(name, p, length);
    name[length] = '\0';
    p += length;
    // O_NOFOLLOW with O_DIRECTORY: a link here is refused, not followed.
    FileDescriptor next(
        ::openat(folder.get(), name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A failed open leaves folder invalid, which ends the loop.
    folder = std::move(next);
  }
  return folder;
}

FileDescriptor openFolderWithoutLinks(const char* path) {
  if (path[0] != '/') {
    errno = EINVAL;
    return {};
  }
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long folder = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  // A kernel before 5.6, or a sandbox that hides the call, answers ENOSYS.
  if (folder >= 0 || errno != ENOSYS) return FileDescriptor(static_cast<int>(folder));
  return openFolderStepByStep(path);
}

FileDescriptor openArtFileIn(int folder, const char* name, struct stat* info) {
  // O_NONBLOCK: a pipe opened for reading would wait for a writer forever.
  FileDescriptor fd(
      ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return {};
  struct stat folderInfo {};
  // Both checks go by open descriptors, so a rename after the open cannot swap the file being
  // judged.
  if (::fstat(fd.get(), info) != 0 || ::fstat(folder, &folderInfo) != 0 ||
      !S_ISREG(info->st_mode) || info->st_uid != ::geteuid() || info->st_dev != folderInfo.st_dev) {
    fd.reset();
    // Set after the reset, since closing may change errno.
    errno = EACCES;
    return {};
  }
  return fd;
}

}  // namespace bridge
