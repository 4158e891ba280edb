#include "protocol/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/foundation/FileDescriptor.h"

namespace protocol {

namespace {

Result<bool> systemFailure(const std::string& what) {
  return Result<bool>::failure(what + ": " + std::strerror(errno));
}

// A name no one else picks: hidden, and random, so that another user who may
// add names to the folder (a sticky one) cannot take ours first and make the
// write fail. The widget reads only its three names, so it never sees one.
constexpr std::string_view kTemporarySuffix = ".tmp";

std::string temporaryPrefix(const std::string& name) {
  return "." + name + ".";
}

std::uint64_t randomNumber() {
  std::uint64_t number = 0;
  ssize_t got = 0;
  do {
    got = ::getrandom(&number, sizeof number, 0);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof number)) return number;
  // No kernel randomness (never on a kernel of this century): this process,
  // this moment and a count, which at least never repeat.
  static std::atomic<std::uint64_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (std::uint64_t(::getpid()) << 40) ^ (std::uint64_t(now.tv_nsec) << 8) ^ ++counter;
}

std::string temporaryName(const std::string& name) {
  char middle[17];
  std::snprintf(middle, sizeof middle, "%016llx", static_cast<unsigned long long>(randomNumber()));
  return temporaryPrefix(name) + middle + std::string(kTemporarySuffix);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Result<bool> replaceFile(int dir, const std::string& name, std::string_view bytes,
                         const std::optional<timespec>& modified, unsigned mode, bool durable) {
  std::string temporary;
  foundation::FileDescriptor fd;
  // O_EXCL refuses a name that exists, perhaps left by a dead process with the same number; the
  // next count is tried, eight times at most. Any other error ends it at once.
  for (int attempt = 0; attempt < 8 && !fd.valid(); ++attempt) {
    temporary = temporaryName(name);
    fd = foundation::FileDescriptor(::openat(
        dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() && errno != EEXIST) return systemFailure("cannot write " + name);
  }
  if (!fd.valid()) return systemFailure("cannot write " + name);

  const auto discard = [&](const std::string& what) {
    // The message is built first, because unlinkat may overwrite the errno it reports.
    Result<bool> failure = systemFailure(what);
    ::unlinkat(dir, temporary.c_str(), 0);
    return failure;
  };
  // The mode asked for at creation is narrowed by the umask; this is exact.
  if (::fchmod(fd.get(), mode) != 0) return discard("cannot write " + name);
  if (!writeAll(fd.get(), bytes)) return discard("cannot write " + name);
  if (durable && ::fdatasync(fd.get()) != 0) return discard("cannot write " + name);
  // Dated after the last write, which would otherwise set the modification time anew.
  if (modified) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    times[1] = *modified;
    if (::futimens(fd.get(), times) != 0) return discard("cannot date " + name);
  }
  fd.reset();
  // Both names are in the same directory, so the rename never has to cross file systems.
  if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
    return discard("cannot replace " + name);
  }
  return true;
}

}  // namespace

Result<bool> replaceFileAtomically(int dir, const std::string& name, std::string_view bytes,
                                   const std::optional<timespec>& modified) {
  return replaceFile(dir, name, bytes, modified, 0600, false);
}

Result<bool> replaceFileDurably(int dir, const std::string& name, std::string_view bytes,
                                unsigned mode) {
  return replaceFile(dir, name, bytes, std::nullopt, mode, true);
}

void removeTemporaryFiles(int dir, const std::string& name) {
  // An open of its own: a duplicate would share, and move, the caller's offset.
  foundation::FileDescriptor listing(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.valid()) return;
  DIR* entries = ::fdopendir(listing.get());
  if (!entries) return;
  listing.release();  // closedir closes it
  const std::string prefix = temporaryPrefix(name);
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view found = entry->d_name;
    if (found.starts_with(prefix) && found.ends_with(kTemporarySuffix) &&
        found.size() > prefix.size() + kTemporarySuffix.size()) {
      ::unlinkat(dir, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

}  // namespace protocol
