#pragma once

// A FUSE file system served by this process, whose every name at the top is
// one regular file whose reads are never answered: what a mount looks like
// whose server hangs. As root, in a mount namespace of the test's own; ok()
// is false where FUSE cannot be mounted.

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/FileDescriptor.h"

namespace widget_test {

class StalledMount {
 public:
  explicit StalledMount(std::string directory) : directory_(std::move(directory)) {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return;
    }
    fd_ = foundation::FileDescriptor(open("/dev/fuse", O_RDWR | O_CLOEXEC));
    if (!fd_.valid()) return;
    const std::string options =
        "fd=" + std::to_string(fd_.get()) + ",rootmode=40000,user_id=0,group_id=0";
    if (mount("vesk-stalled", directory_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
      return;
    }
    mounted_ = true;
    server_ = std::thread([this] { serve(); });
  }

  ~StalledMount() {
    answerStalledReads();
    stop_ = true;
    if (server_.joinable()) server_.join();
    if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
    fd_.reset();
  }
  StalledMount(const StalledMount&) = delete;
  StalledMount& operator=(const StalledMount&) = delete;

  bool ok() const { return mounted_; }
  std::string file(const std::string& name = "artwork") const { return directory_ + "/" + name; }
  // Reads that have come and are waiting for an answer.
  std::size_t stalledReadCount() {
    const std::lock_guard lock(mutex_);
    return stalledReads_.size();
  }

  // Ends every read waiting for an answer, and all later ones, with an
  // error, so that their readers can go on (and be joined).
  void answerStalledReads() {
    std::vector<std::uint64_t> stalled;
    {
      // Flag and list change under one lock, so a read arriving now is either in the swapped list
      // or sees the flag; none is left waiting.
      const std::lock_guard lock(mutex_);
      answering_ = true;
      stalled.swap(stalledReads_);
    }
    for (const auto unique : stalled) reply(unique, -EIO, nullptr, 0);
  }

 private:
  static constexpr std::uint64_t kFile = 2;

  fuse_attr attributes(std::uint64_t node) const {
    fuse_attr attr{};
    attr.ino = node;
    attr.mode = node == kFile ? (S_IFREG | 0600) : (S_IFDIR | 0700);
    attr.size = node == kFile ? 4096 : 0;
    attr.nlink = 1;
    attr.blksize = 4096;
    return attr;
  }

  void reply(std::uint64_t unique, int error, const void* payload, std::size_t length) {
    fuse_out_header header{};
    header.len = static_cast<std::uint32_t>(sizeof header + length);
    header.error = error;
    header.unique = unique;
    std::vector<char> message(sizeof header + length);
    std::memcpy(message.data(), &header, sizeof header);
    if (length) std::memcpy(message.data() + sizeof header, payload, length);
    [[maybe_unused]] const ssize_t written = write(fd_.get(), message.data(), message.size());
  }

  void serve() {
    std::vector<char> buffer(1 << 20);
    while (!stop_) {
      pollfd request{fd_.get(), POLLIN, 0};
      if (poll(&request, 1, 20) <= 0) continue;
      const ssize_t n = read(fd_.get(), buffer.data(), buffer.size());
      if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return;  // the connection is gone
      }
      fuse_in_header in{};
      std::memcpy(&in, buffer.data(), sizeof in);
      const char* body = buffer.data() + sizeof in;
      switch (in.opcode) {
        case FUSE_INIT: {
          fuse_init_in init{};
          std::memcpy(&init, body, sizeof init);
          fuse_init_out out{};
          out.major = FUSE_KERNEL_VERSION;
          out.minor = FUSE_KERNEL_MINOR_VERSION;
          out.max_readahead = init.max_readahead;
          out.max_write = 4096;
          reply(in.unique, 0, &out, sizeof out);
          break;
        }
        case FUSE_LOOKUP: {
          if (in.nodeid != FUSE_ROOT_ID) {
            reply(in.unique, -ENOENT, nullptr, 0);
            break;
          }
          fuse_entry_out out{};
          out.nodeid = kFile;
          out.attr = attributes(kFile);
          reply(in.unique, 0, &out, sizeof out);
          break;
        }
        case FUSE_GETATTR: {
          fuse_attr_out out{};
          out.attr = attributes(in.nodeid);
          reply(in.unique, 0, &out, sizeof out);
          break;
        }
        case FUSE_OPEN: {
          fuse_open_out out{};
          out.fh = 1;
          out.open_flags = FOPEN_DIRECT_IO;  // every read comes here, none from a cache
          reply(in.unique, 0, &out, sizeof out);
          break;
        }
        case FUSE_READ: {
          const std::lock_guard lock(mutex_);
          if (answering_) {
            reply(in.unique, -EIO, nullptr, 0);
          } else {
            stalledReads_.push_back(in.unique);  // not answered
          }
          break;
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
          break;  // these take no answer
        default:
          reply(in.unique, -ENOSYS, nullptr, 0);
      }
    }
  }

  std::string directory_;
  foundation::FileDescriptor fd_;
  bool mounted_ = false;
  std::atomic<bool> stop_{false};
  std::thread server_;
  std::mutex mutex_;
  std::vector<std::uint64_t> stalledReads_;
  bool answering_ = false;
};

}  // namespace widget_test
