#include "bridge/ArtFileReader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "bridge/ArtFile.h"
#include "platform/foundation/FileDescriptor.h"

namespace {

using foundation::FileDescriptor;

// Children killed while stuck in a read, not yet reaped.
constexpr std::size_t kMaxStuckReaders = 4;

std::mutex stuckMutex;
std::vector<pid_t> stuckReaders;

// Reaps the stuck children that have ended since; true while too many are
// left to start another.
bool tooManyStuck() {
  const std::lock_guard lock(stuckMutex);
  std::erase_if(stuckReaders, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
  return stuckReaders.size() >= kMaxStuckReaders;
}

void leaveStuck(pid_t pid) {
  ::kill(pid, SIGKILL);
  const std::lock_guard lock(stuckMutex);
  stuckReaders.push_back(pid);
}

// What the child tells its parent through the pipe.
struct Report {
  ArtFileRead::Outcome outcome;
  ArtFileIdentity identity;
  std::uint64_t length;
};

ArtFileIdentity identityOf(const struct stat& info) {
  return {info.st_dev,          info.st_ino,         info.st_size,        info.st_mtim.tv_sec,
          info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

// Closes every descriptor but `a` and `b`: the child must not hold the
// bridge's socket, its lock or a caller's pipe while it may hang.
void closeAllBut(int a, int b) {
  const int low = std::min(a, b);
  const int high = std::max(a, b);
  if (low > 0) ::close_range(0, low - 1, 0);
  if (high > low + 1) ::close_range(low + 1, high - 1, 0);
  ::close_range(high + 1, ~0U, 0);
}

// The child: only calls that are safe after fork in a threaded process.
[[noreturn]] void readInChild(const char* folderPath, const char* name, int memory, int reportFd,
                              std::size_t maxLength, const ArtFileIdentity* unchangedIf) {
  closeAllBut(memory, reportFd);
  Report report{ArtFileRead::Outcome::Refused, {}, 0};
  const int folder = openFolderWithoutLinks(folderPath);
  struct stat info {};
  const int file = folder >= 0 ? openArtFileIn(folder, name, &info) : -1;
  if (file >= 0 && std::size_t(info.st_size) <= maxLength) {
    report.identity = identityOf(info);
    if (unchangedIf && *unchangedIf == report.identity) {
      report.outcome = ArtFileRead::Outcome::Unchanged;
    } else {
      // Copied into shared memory in the kernel; one byte more than the cap
      // tells a file that grew past it.
      std::uint64_t copied = 0;
      ssize_t n = 0;
      while (copied <= maxLength &&
             (n = ::sendfile(memory, file, nullptr, maxLength + 1 - copied)) > 0) {
        copied += std::uint64_t(n);
      }
      if (n < 0 && copied == 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system that cannot splice: plain reads, through the stack.
        char buffer[1 << 16];
        while (copied <= maxLength && (n = ::read(file, buffer, sizeof buffer)) > 0 &&
               ::write(memory, buffer, std::size_t(n)) == n) {
          copied += std::uint64_t(n);
        }
      }
      if (n >= 0 && copied <= maxLength) {
        report.outcome = ArtFileRead::Outcome::Read;
        report.length = copied;
      }
    }
  }
  [[maybe_unused]] const ssize_t written = ::write(reportFd, &report, sizeof report);
  ::_exit(0);
}

}  // namespace

ArtFileRead readArtFile(const std::string& path, std::size_t maxLength,
                        std::chrono::milliseconds deadline,
                        const std::optional<ArtFileIdentity>& unchangedIf, int stopFd) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size() || tooManyStuck()) return {};
  // Everything the child needs is made before the fork: it may not allocate.
  const std::string folderPath = slash == 0 ? std::string("/") : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  const FileDescriptor memory(::memfd_create("vesk-mpris-artwork", MFD_CLOEXEC));
  int ends[2];
  if (!memory.valid() || ::pipe2(ends, O_CLOEXEC) != 0) return {};
  FileDescriptor reportRead(ends[0]);
  FileDescriptor reportWrite(ends[1]);
  const ArtFileIdentity* unchanged = unchangedIf ? &*unchangedIf : nullptr;

  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    readInChild(folderPath.c_str(), name.c_str(), memory.get(), reportWrite.get(), maxLength,
                unchanged);
  }
  reportWrite.reset();

  Report report{};
  pollfd waits[2] = {{reportRead.get(), POLLIN, 0}, {stopFd, POLLIN, 0}};
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    const int ready = ::poll(waits, stopFd >= 0 ? 2 : 1, int(std::max<long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && (waits[0].revents & (POLLIN | POLLHUP))) break;
    leaveStuck(child);
    ArtFileRead result;
    result.outcome = ready > 0 ? ArtFileRead::Outcome::Stopped : ArtFileRead::Outcome::TimedOut;
    return result;
  }
  const bool reported = ::read(reportRead.get(), &report, sizeof report) == sizeof report;
  // Its report written, the child only exits.
  ::waitpid(child, nullptr, 0);
  if (!reported) return {};

  ArtFileRead result;
  result.outcome = report.outcome;
  if (report.outcome != ArtFileRead::Outcome::Refused) result.identity = report.identity;
  if (report.outcome == ArtFileRead::Outcome::Read) {
    result.bytes.resize(report.length);
    std::size_t filled = 0;
    while (filled < report.length) {
      const ssize_t n = ::pread(memory.get(), result.bytes.data() + filled, report.length - filled,
                                off_t(filled));
      if (n <= 0) return {};
      filled += std::size_t(n);
    }
  }
  return result;
}
