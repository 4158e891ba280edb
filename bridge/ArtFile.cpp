/*
 * Opens a folder as an O_PATH descriptor, then a file relative to it, so a folder renamed between
 * the two steps cannot send the second one elsewhere. One openat2 call resolves the folder; the
 * step-by-step walk is its fallback. The caller owns and closes what either step returns.
 */
#include "bridge/ArtFile.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int openFolderStepByStep(const char* path) {
  if (path[0] != '/') {
    errno = EINVAL;
    return -1;
  }
  int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  char name[NAME_MAX + 1];
  // "/a//b" opens "a" from the root and "b" from "a", closing each parent; "/" alone yields the
  // root. A failed step leaves -1, which ends the loop.
  for (const char* p = path; folder >= 0 && *p;) {
    while (*p == '/') ++p;
    if (!*p) break;
    std::size_t length = 0;
    while (p[length] && p[length] != '/') ++length;
    if (length > NAME_MAX) {
      ::close(folder);
      errno = ENAMETOOLONG;
      return -1;
    }
    std::memcpy(name, p, length);
    name[length] = '\0';
    p += length;
    // O_NOFOLLOW with O_DIRECTORY: a link here is refused, not followed.
    const int next = ::openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    folder = next;
  }
  return folder;
}

int openFolderWithoutLinks(const char* path) {
  if (path[0] != '/') {
    errno = EINVAL;
    return -1;
  }
  // Zeroed because openat2 rejects a non-zero mode when no file is created.
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long folder = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  // A kernel before 5.6, or a sandbox that hides the call, answers ENOSYS.
  if (folder >= 0 || errno != ENOSYS) return static_cast<int>(folder);
  return openFolderStepByStep(path);
}

int openArtFileIn(int folder, const char* name, struct stat* info) {
  // O_NONBLOCK: a pipe opened for reading would wait for a writer forever.
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat folderInfo {};
  // Checked on the open descriptor, not by name: the file examined is the one the caller reads.
  if (::fstat(fd, info) != 0 || ::fstat(folder, &folderInfo) != 0 || !S_ISREG(info->st_mode) ||
      info->st_uid != ::geteuid() || info->st_dev != folderInfo.st_dev) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}
