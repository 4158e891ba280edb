/*
 * Publishes the player's state and artwork as files in a private directory below the runtime
 * directory. Each operation that touches these files opens the container afresh through
 * openContainer, then replaces or removes entries relative to that descriptor. The state takes two
 * files, the current record and the one before it; the writer remembers its last record and
 * whether both files already hold it, so a repeated record soon costs no writes. It also remembers
 * the last artwork time, to keep those times rising.
 */
#include "protocol/ContainerWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/FileChecks.h"
#include "protocol/AtomicFile.h"
#include "protocol/RuntimeDirectory.h"
#include "protocol/StateRecord.h"

namespace protocol {

namespace {

constexpr char kContainersFolder[] = "group-containers";

// The group becomes the last part of a path: a slash or ".." would lead out of the containers
// folder, and a NUL would cut the name short in system calls.
bool isSinglePathComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A microsecond later: file systems that keep less than nanoseconds still
// see the step.
timespec stepForward(timespec time) {
  // For example, 999999500 ns becomes 1000000500, which carries into the next second and leaves
  // 500. One carry is enough, since the nanoseconds start below a second.
  time.tv_nsec += 1000;
  if (time.tv_nsec >= 1000000000) {
    time.tv_nsec -= 1000000000;
    ++time.tv_sec;
  }
  return time;
}

}  // namespace

Result<ContainerWriter> ContainerWriter::make(const std::string& group) {
  if (!isSinglePathComponent(group)) {
    return Result<ContainerWriter>::failure("the application group " + group +
                                            " is no single path component");
  }
  auto runtime = privateRuntimeDirectory();
  if (!runtime) return Result<ContainerWriter>::failure(runtime.error());
  return ContainerWriter(*runtime, group);
}

std::string ContainerWriter::containerPath() const {
  return runtime_ + "/" + kContainersFolder + "/" + group_;
}

Result<foundation::FileDescriptor> ContainerWriter::openContainer() const {
  const foundation::FileDescriptor runtime(
      ::open(runtime_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!runtime.valid()) {
    return Result<foundation::FileDescriptor>::failure(runtime_ + ": " + std::strerror(errno));
  }
  // Checked anew: the container is only as private as the directory it is in.
  if (auto check = checkPrivateDirectory(runtime.get(), runtime_); !check) {
    return Result<foundation::FileDescriptor>::failure(check.error());
  }
  // Each directory is opened from the descriptor of the one above it, so the runtime directory
  // just checked is the one used, even if its path comes to name another.
  auto containers = openPrivateSubdirectory(runtime.get(), runtime_, kContainersFolder);
  if (!containers) return containers;
  return openPrivateSubdirectory(containers->get(), runtime_ + "/" + kContainersFolder, group_);
}

Result<bool> ContainerWriter::remove(int dir, const char* name) const {
  // A file that is already gone counts as removed, so callers need not look first.
  if (::unlinkat(dir, name, 0) != 0 && errno != ENOENT) {
    return Result<bool>::failure(std::string("cannot remove ") + name + ": " +
                                 std::strerror(errno));
  }
  return true;
}

Result<bool> ContainerWriter::publishState(std::string_view record) {
  // Publishing A three times and then B runs so: the first A removes the last-state file and
  // writes the current one; the second writes A as the last state and settles; the third returns
  // here. B then leaves A as the last state and B as the current one.
  if (settled_ && current_ == record) return true;
  auto container = openContainer();
  if (!container) return Result<bool>::failure(container.error());
  const int dir = container->get();

  if (current_ == record) {
    auto written = replaceFileAtomically(dir, kLastStateFileName, record);
    if (written) settled_ = true;
    return written;
  }
  // Before this writer's first record, a last-state file is some earlier
  // player's and may equal the new record by chance: it goes.
  auto last = current_ ? replaceFileAtomically(dir, kLastStateFileName, *current_)
                       : remove(dir, kLastStateFileName);
  if (!last) return last;
  auto written = replaceFileAtomically(dir, kCurrentStateFileName, record);
  if (!written) return written;
  // Remembered only once both steps have succeeded. After a failure the old record stays in
  // memory, so a retry goes through both steps again.
  current_ = std::string(record);
  settled_ = false;
  return true;
}

Result<bool> ContainerWriter::writeArtwork(std::string_view bytes) {
  auto container = openContainer();
  if (!container) return Result<bool>::failure(container.error());
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Later than the file it replaces, whoever wrote that, and than ours.
  std::optional<timespec> floor = lastArtworkTime_;
  struct stat info {};
  if (::fstatat(container->get(), kArtworkFileName, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      (!floor || earlier(*floor, info.st_mtim))) {
    floor = info.st_mtim;
  }
  // The clock may have been set back, or not have moved on since the last write. With a floor of
  // 100 s and a clock at 99 s or at exactly 100 s, the file gets 100.000001 s.
  const timespec modified = floor && !earlier(*floor, now) ? stepForward(*floor) : now;
  auto written = replaceFileAtomically(container->get(), kArtworkFileName, bytes, modified);
  if (written) lastArtworkTime_ = modified;
  return written;
}

Result<bool> ContainerWriter::removeArtwork() {
  auto container = openContainer();
  if (!container) return Result<bool>::failure(container.error());
  // The remembered artwork time stays, so the next artwork is still stamped later than the one
  // removed here.
  return remove(container->get(), kArtworkFileName);
}

Result<bool> ContainerWriter::pauseAbandonedState() {
  // No container, no state: nothing is made for it.
  struct stat made {};
  // Only a missing path ends here with success; after any other error openContainer gets to report
  // what is wrong.
  if (::lstat(containerPath().c_str(), &made) != 0 && errno == ENOENT) return true;
  auto container = openContainer();
  if (!container) return Result<bool>::failure(container.error());
  struct stat info {};
  if (::fstat(container->get(), &info) != 0) {
    return Result<bool>::failure(containerPath() + ": " + std::strerror(errno));
  }
  // Read as the widget reads it: a regular file of the user's, no link.
  const foundation::FileDescriptor fd(
      foundation::file_checks::openForReading(container->get(), kCurrentStateFileName));
  // A state file that can't be opened or read, or that yields no paused record, leaves nothing to
  // do and counts as success.
  if (!fd.valid()) return true;
  const auto record =
      foundation::file_checks::readOpenedFile(fd.get(), info.st_dev, kMaxStateFileLength);
  if (!record) return true;
  const auto paused = pausedStateRecord(record->view());
  if (!paused) return true;
  // On a writer that has published nothing yet, this also removes the dead player's last-state
  // file before the paused record becomes the current one.
  return publishState(*paused);
}

void ContainerWriter::removeLeftovers() {
  auto container = openContainer();
  if (!container) return;
  // Call this only while no other writer is at work in the container: the temporary file of a
  // write under way would go too.
  for (const char* name : {kCurrentStateFileName, kLastStateFileName, kArtworkFileName}) {
    removeTemporaryFiles(container->get(), name);
  }
}

void ContainerWriter::removeAll() {
  auto container = openContainer();
  if (!container) return;
  for (const char* name : {kCurrentStateFileName, kLastStateFileName, kArtworkFileName}) {
    // The result is ignored, so one file that can't be removed doesn't keep the others.
    remove(container->get(), name);
  }
  // Without this, publishing the same record again could return early and leave the container
  // empty. The next record is treated as a first one.
  current_.reset();
  settled_ = false;
}

}  // namespace protocol
