#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace bridge {

// Which file, in which version, artwork was read from: equal identities give
// equal bytes, so an unchanged file need not be read again.
struct ArtFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0;
  long changedNanoseconds = 0;
  friend bool operator==(const ArtFileIdentity&, const ArtFileIdentity&) = default;
};

struct ArtFileRead {
  enum class Outcome {
    Read,       // `bytes` holds the whole file
    Unchanged,  // the file is the one `unchangedIf` names; nothing was read
    Refused,    // missing, a link on the way, no regular file of ours, too large
    TimedOut,   // no answer within the deadline: a mount that hangs
    GivenUp,    // not read: a read of this path, or of its file system, hangs
    Stopped,    // `stopFd` became readable first
  };
  Outcome outcome = Outcome::Refused;
  std::string bytes;
  std::optional<ArtFileIdentity> identity;
  // What the user is to be told, once: why files are given up from now on.
  std::string note;
};

// Reads stuck at once, past which no reader is started: each is a process
// the kernel cannot end until its mount answers.
inline constexpr std::size_t kMaxStuckReaders = 16;

// Reads the artwork file at the absolute `path` (opened as ArtFile.h says)
// in a child process, so that a read that never returns (a hung NFS, sshfs
// or FUSE server) ties up that child alone: past `deadline`, or once
// `stopFd` is readable, the child is killed and left, and the caller goes
// on. A child stuck in the kernel cannot even die until its mount answers,
// so a stuck read costs its own path and file system and nothing more:
// while it hangs, that path is given up at once, and a file found on that
// file system (the child says where it opened it before it reads) is given
// up before a byte of it is read. Other files are read as ever, unless
// kMaxStuckReaders hang at once.
ArtFileRead readArtFile(const std::string& path, std::size_t maxLength,
                        std::chrono::milliseconds deadline,
                        const std::optional<ArtFileIdentity>& unchangedIf, int stopFd);

}  // namespace bridge
