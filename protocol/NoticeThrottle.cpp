/*
 * Decides whether a notice may go out from a small text file of hashed reasons and times, which
 * separate processes share. Under an exclusive lock, a call reads the file, drops entries outside
 * the interval, looks for the reason, and replaces the file when the reason is new. If it cannot
 * get the directory or the lock, the notice is admitted and nothing is remembered.
 */
#include "protocol/NoticeThrottle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/foundation/FileChecks.h"
#include "platform/foundation/FileDescriptor.h"
#include "protocol/AtomicFile.h"
#include "protocol/RuntimeDirectory.h"

namespace protocol {

namespace {

// How long a handler waits for another that is reading or writing the file.
constexpr auto kLockPatience = std::chrono::milliseconds(200);
// Ample for 32 lines of at most 38 bytes, 1216 in all.
constexpr std::size_t kLargestFile = 4096;

// The file keeps no words: a reason is kept by its FNV-1a hash.
std::uint64_t hashOf(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

struct Told {
  std::uint64_t reason;
  long long at;  // milliseconds
};

std::vector<Told> parse(std::string_view bytes) {
  std::vector<Told> told;
  std::istringstream lines{std::string(bytes)};
  for (std::string line; std::getline(lines, line);) {
    unsigned long long reason = 0;
    long long at = 0;
    // Filled only when a character follows the time; sscanf then returns 3 instead of 2 and the
    // line is dropped.
    char extra = 0;
    // A line torn or planted is skipped.
    if (std::sscanf(line.c_str(), "%16llx %lld%c", &reason, &at, &extra) == 2) {
      told.push_back({reason, at});
    }
  }
  return told;
}

bool lockWithin(int fd, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // Polled because flock has no timeout of its own; an error other than a held lock gives up at
  // once.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

NoticeThrottle::NoticeThrottle(std::string runtime, std::string name)
    : runtime_(std::move(runtime)), name_(std::move(name)) {}

bool NoticeThrottle::admit(std::string_view reason) const {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return admit(reason, std::chrono::milliseconds(static_cast<long long>(now.tv_sec) * 1000 +
                                                 now.tv_nsec / 1000000));
}

bool NoticeThrottle::admit(std::string_view reason, std::chrono::milliseconds now) const {
  const foundation::FileDescriptor dir(
      ::open(runtime_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid() || !checkPrivateDirectory(dir.get(), runtime_)) return true;
  // A separate file carries the lock because the data file is replaced by renaming: a lock on it
  // would stay with the old inode. Closing this descriptor on return releases it, after the
  // replacement.
  const foundation::FileDescriptor lock(
      ::openat(dir.get(), (name_ + ".lock").c_str(),
               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!lock.valid() || !lockWithin(lock.get(), kLockPatience)) return true;

  struct stat info {};
  std::vector<Told> told;
  if (::fstat(dir.get(), &info) == 0) {
    const foundation::FileDescriptor file(
        foundation::file_checks::openForReading(dir.get(), name_.c_str()));
    if (file.valid()) {
      if (const auto bytes =
              foundation::file_checks::readOpenedFile(file.get(), info.st_dev, kLargestFile)) {
        told = parse(bytes->view());
      }
    }
  }
  // At 50000 ms, entries from 40001 to 50000 stay; one of exactly 40000 goes, so its reason passes
  // again.
  const long long at = now.count();
  const long long interval = std::chrono::milliseconds(kInterval).count();
  // What is older than the interval is forgotten; a time ahead of now (a
  // file from before a reboot) too.
  std::erase_if(told, [&](const Told& t) { return t.at <= at - interval || t.at > at; });
  const std::uint64_t hash = hashOf(reason);
  // A refusal leaves the stored time alone, so a reason repeated without pause still gets through
  // once per interval.
  for (const Told& t : told) {
    if (t.reason == hash) return false;
  }
  // Appended last, so the front holds the oldest entries, the ones cut beyond the limit.
  told.push_back({hash, at});
  if (told.size() > kMostReasons) told.erase(told.begin(), told.end() - kMostReasons);
  std::string bytes;
  for (const Told& t : told) {
    char line[64];
    std::snprintf(line, sizeof line, "%016llx %lld\n", static_cast<unsigned long long>(t.reason),
                  t.at);
    bytes += line;
  }
  replaceFileAtomically(dir.get(), name_, bytes);
  return true;
}

}  // namespace protocol
