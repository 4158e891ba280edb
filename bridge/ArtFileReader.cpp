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
#include <initializer_list>
#include <mutex>
#include <utility>
#include <vector>

#include "bridge/ArtFile.h"
#include "platform/foundation/FileDescriptor.h"
#include "protocol/PrintableText.h"

namespace bridge {

namespace {

using foundation::FileDescriptor;
using Clock = std::chrono::steady_clock;

// A child killed while stuck in a read, not yet reaped, and what it hung on.
struct StuckReader {
  pid_t pid;
  std::string path;
  std::optional<dev_t> device;  // none when it hung before it opened the file
};

std::mutex stuckMutex;
std::vector<StuckReader> stuckReaders;
bool toldTooMany = false;

// Reaps the stuck children that have ended since. Under stuckMutex.
void reapStuck() {
  std::erase_if(stuckReaders, [](const StuckReader& reader) {
    return ::waitpid(reader.pid, nullptr, WNOHANG) != 0;
  });
}

// Why `path` is not to be read now, if it is not: a read of it hangs, or
// too many reads do (said once, in `note`).
bool givenUp(const std::string& path, std::string* note) {
  const std::lock_guard lock(stuckMutex);
  reapStuck();
  if (stuckReaders.size() < kMaxStuckReaders) toldTooMany = false;
  for (const StuckReader& reader : stuckReaders) {
    if (reader.path == path) return true;
  }
  if (stuckReaders.size() < kMaxStuckReaders) return false;
  if (!std::exchange(toldTooMany, true)) {
    *note = std::to_string(kMaxStuckReaders) +
            " artwork reads hang; no artwork file is read until one of them ends";
  }
  return true;
}

bool deviceHangs(dev_t device) {
  const std::lock_guard lock(stuckMutex);
  for (const StuckReader& reader : stuckReaders) {
    if (reader.device == device) return true;
  }
  return false;
}

void leaveStuck(pid_t pid, const std::string& path, std::optional<dev_t> device) {
  ::kill(pid, SIGKILL);
  const std::lock_guard lock(stuckMutex);
  stuckReaders.push_back({pid, path, device});
}

// What the child tells its parent through the pipe, step by step, each time
// before it goes on to what may hang: the folder's file system (before the
// file is looked up), the file (before it is read), then how the read went.
struct Step {
  bool ok = false;
  ArtFileIdentity identity;  // of the folder at the first step, of the file after
  std::uint64_t length = 0;  // of the copy, at the last
};

ArtFileIdentity identityOf(const struct stat& info) {
  return {info.st_dev,          info.st_ino,         info.st_size,        info.st_mtim.tv_sec,
          info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

// Closes every descriptor but those in `kept`: the child must not hold the
// bridge's socket, its lock or a caller's pipe while it may hang.
void closeAllBut(std::initializer_list<int> kept) {
  int sorted[3] = {-1, -1, -1};
  std::size_t count = 0;
  for (const int fd : kept) sorted[count++] = fd;
  std::sort(sorted, sorted + count);
  unsigned next = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (unsigned(sorted[i]) > next) ::close_range(next, unsigned(sorted[i]) - 1, 0);
    next = unsigned(sorted[i]) + 1;
  }
  ::close_range(next, ~0U, 0);
}

// Tells the parent one step, then waits for its word to go on; false when
// it is not to.
bool tellAndWait(int reportFd, int goFd, const Step& step) {
  char go = 0;
  return ::write(reportFd, &step, sizeof step) == sizeof step && step.ok &&
         ::read(goFd, &go, 1) == 1;
}

// The child: only calls that are safe after fork in a threaded process.
[[noreturn]] void readInChild(const char* folderPath, const char* name, int memory, int reportFd,
                              int goFd, std::size_t maxLength) {
  closeAllBut({memory, reportFd, goFd});
  Step step;
  const FileDescriptor folder = openFolderWithoutLinks(folderPath);
  struct stat info {};
  step.ok = folder.valid() && ::fstat(folder.get(), &info) == 0;
  if (step.ok) step.identity = identityOf(info);
  if (!tellAndWait(reportFd, goFd, step)) ::_exit(0);
  const FileDescriptor file = openArtFileIn(folder.get(), name, &info);
  step.ok = file.valid() && std::size_t(info.st_size) <= maxLength;
  if (step.ok) step.identity = identityOf(info);
  if (!tellAndWait(reportFd, goFd, step)) ::_exit(0);
  // Copied into shared memory in the kernel; one byte more than the cap
  // tells a file that grew past it.
  std::uint64_t copied = 0;
  ssize_t n = 0;
  while (copied <= maxLength &&
         (n = ::sendfile(memory, file.get(), nullptr, maxLength + 1 - copied)) > 0) {
    copied += std::uint64_t(n);
  }
  if (n < 0 && copied == 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system that cannot splice: plain reads, through the stack.
    char buffer[1 << 16];
    while (copied <= maxLength && (n = ::read(file.get(), buffer, sizeof buffer)) > 0 &&
           ::write(memory, buffer, std::size_t(n)) == n) {
      copied += std::uint64_t(n);
    }
  }
  step.ok = n >= 0 && copied <= maxLength;
  step.length = copied;
  [[maybe_unused]] const ssize_t written = ::write(reportFd, &step, sizeof step);
  ::_exit(0);
}

enum class Wait { Ready, TimedOut, Stopped };

// Waits for `fd` to be readable (or closed) until `end`, or for `stopFd`.
Wait waitFor(int fd, int stopFd, Clock::time_point end) {
  pollfd waits[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    const int ready = ::poll(waits, stopFd >= 0 ? 2 : 1, int(std::max<long>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && (waits[0].revents & (POLLIN | POLLHUP))) return Wait::Ready;
    return ready > 0 ? Wait::Stopped : Wait::TimedOut;
  }
}

bool readStep(int fd, Step& step) {
  return ::read(fd, &step, sizeof step) == sizeof step && step.ok;
}

}  // namespace

ArtFileRead readArtFile(const std::string& path, std::size_t maxLength,
                        std::chrono::milliseconds deadline,
                        const std::optional<ArtFileIdentity>& unchangedIf, int stopFd) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return {};
  ArtFileRead result;
  if (givenUp(path, &result.note)) {
    result.outcome = ArtFileRead::Outcome::GivenUp;
    return result;
  }
  // Everything the child needs is made before the fork: it may not allocate.
  const std::string folderPath = slash == 0 ? std::string("/") : path.substr(0, slash);
  const std::string name = path.substr(slash + 1);
  const FileDescriptor memory(::memfd_create("vesk-mpris-artwork", MFD_CLOEXEC));
  int reportEnds[2];
  int goEnds[2];
  if (!memory.valid() || ::pipe2(reportEnds, O_CLOEXEC) != 0) return {};
  FileDescriptor reportRead(reportEnds[0]);
  FileDescriptor reportWrite(reportEnds[1]);
  if (::pipe2(goEnds, O_CLOEXEC) != 0) return {};
  FileDescriptor goRead(goEnds[0]);
  FileDescriptor goWrite(goEnds[1]);

  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    readInChild(folderPath.c_str(), name.c_str(), memory.get(), reportWrite.get(), goRead.get(),
                maxLength);
  }
  reportWrite.reset();
  goRead.reset();
  const auto end = Clock::now() + deadline;
  const auto abandon = [&](Wait wait, std::optional<dev_t> device) {
    leaveStuck(child, path, device);
    ArtFileRead gone;
    if (wait == Wait::Stopped) {
      gone.outcome = ArtFileRead::Outcome::Stopped;
    } else {
      gone.outcome = ArtFileRead::Outcome::TimedOut;
      const auto waited = deadline.count();
      gone.note =
          "gave up reading the artwork " + protocol::printableText(path) + ": no answer in " +
          (waited % 1000 ? std::to_string(waited) + " ms" : std::to_string(waited / 1000) + " s") +
          "; neither it nor another file on its file system is read while that read hangs";
    }
    return gone;
  };
  // Ends a child that has not begun to read: it waits for the word to go.
  const auto release = [&] {
    goWrite.reset();
    ::waitpid(child, nullptr, 0);
  };

  const char go = 1;
  const auto goOn = [&] { return ::write(goWrite.get(), &go, 1) == 1; };
  // Where the folder is: on a file system with a read that hangs, nothing
  // in it is even looked up.
  Step step;
  if (const Wait wait = waitFor(reportRead.get(), stopFd, end); wait != Wait::Ready) {
    return abandon(wait, std::nullopt);
  }
  if (!readStep(reportRead.get(), step) || deviceHangs(step.identity.device)) {
    release();
    if (step.ok) result.outcome = ArtFileRead::Outcome::GivenUp;
    return result;
  }
  const dev_t device = step.identity.device;
  if (!goOn()) {
    release();
    return {};
  }
  // The file, before a byte of it is read.
  if (const Wait wait = waitFor(reportRead.get(), stopFd, end); wait != Wait::Ready) {
    return abandon(wait, device);
  }
  if (!readStep(reportRead.get(), step)) {
    release();
    return {};
  }
  result.identity = step.identity;
  if (unchangedIf && *unchangedIf == step.identity) {
    release();
    result.outcome = ArtFileRead::Outcome::Unchanged;
    return result;
  }
  if (!goOn()) {
    release();
    return {};
  }
  if (const Wait wait = waitFor(reportRead.get(), stopFd, end); wait != Wait::Ready) {
    return abandon(wait, device);
  }
  const bool reported = readStep(reportRead.get(), step);
  // Its report written, the child only exits.
  ::waitpid(child, nullptr, 0);
  if (!reported) return {};

  result.outcome = ArtFileRead::Outcome::Read;
  result.bytes.resize(step.length);
  std::size_t filled = 0;
  while (filled < step.length) {
    const ssize_t n =
        ::pread(memory.get(), result.bytes.data() + filled, step.length - filled, off_t(filled));
    if (n <= 0) return {};
    filled += std::size_t(n);
  }
  return result;
}

}  // namespace bridge
