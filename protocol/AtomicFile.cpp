#include "protocol/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "protocol/FileDescriptor.h"

namespace protocol {

namespace {

Result<bool> systemFailure(const std::string& what) {
  return Result<bool>::failure(what + ": " + std::strerror(errno));
}

// A name no one else picks: hidden, tied to this process and this write. The
// widget reads only its three names, so it never sees one.
std::string temporaryName(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(++counter) + ".tmp";
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Result<bool> replaceFileAtomically(int dir, const std::string& name, std::string_view bytes,
                                   const std::optional<timespec>& modified) {
  std::string temporary;
  FileDescriptor fd;
  for (int attempt = 0; attempt < 8 && !fd.valid(); ++attempt) {
    temporary = temporaryName(name);
    fd = FileDescriptor(::openat(dir, temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() && errno != EEXIST) return systemFailure("cannot write " + name);
  }
  if (!fd.valid()) return systemFailure("cannot write " + name);

  const auto discard = [&](const std::string& what) {
    const Result<bool> failure = systemFailure(what);
    ::unlinkat(dir, temporary.c_str(), 0);
    return failure;
  };
  // The mode asked for at creation is narrowed by the umask; this is exact.
  if (::fchmod(fd.get(), 0600) != 0) return discard("cannot write " + name);
  if (!writeAll(fd.get(), bytes)) return discard("cannot write " + name);
  if (modified) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1] = *modified;
    if (::futimens(fd.get(), times) != 0) return discard("cannot date " + name);
  }
  fd.reset();
  if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
    return discard("cannot replace " + name);
  }
  return true;
}

}  // namespace protocol
