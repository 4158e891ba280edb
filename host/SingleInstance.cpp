#include "host/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/foundation/FileChecks.h"

namespace host {

namespace {

constexpr char kReply[] = "raised\n";
// How long a later vesk-today waits for the first, which may be starting.
constexpr auto kPatience = std::chrono::seconds(3);

std::optional<sockaddr_un> unixAddress(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// The user's own runtime directory, as the widget requires for the container.
bool isPrivateDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &info) == 0 &&
         foundation::file_checks::isPrivateDirectory(info);
}

bool peerIsThisUser(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
         credentials.uid == ::geteuid();
}

// Asks the first vesk-today to come to the front: whether it said it did.
bool askFirst(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool raised = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      peerIsThisUser(fd)) {
    char reply[sizeof kReply] = {};
    std::size_t filled = 0;
    pollfd waiting{fd, POLLIN, 0};
    while (filled < sizeof kReply - 1 && ::poll(&waiting, 1, 2000) > 0) {
      const ssize_t n = ::read(fd, reply + filled, sizeof kReply - 1 - filled);
      if (n <= 0) break;
      filled += std::size_t(n);
    }
    raised = std::strcmp(reply, kReply) == 0;
  }
  ::close(fd);
  return raised;
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& runtimeDirectory) {
  const auto unguarded = [] {
    return std::unique_ptr<SingleInstance>(new SingleInstance(Outcome::Unguarded, {}, -1, -1));
  };
  if (!isPrivateDirectory(runtimeDirectory)) return unguarded();
  const std::string base = runtimeDirectory + (runtimeDirectory.ends_with('/') ? "" : "/");
  const std::string socketPath = base + "vesk-today.socket";
  const auto address = unixAddress(socketPath);
  if (!address) return unguarded();

  const int lock = ::open((base + "vesk-today.lock").c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (lock < 0) return unguarded();
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock);
    // The first may hold the lock and not listen yet: it is starting.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    do {
      if (askFirst(*address)) {
        return std::unique_ptr<SingleInstance>(
            new SingleInstance(Outcome::HandedOver, socketPath, -1, -1));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::unique_ptr<SingleInstance>(
        new SingleInstance(Outcome::NoAnswer, socketPath, -1, -1));
  }

  // Holding the lock, whatever is at the socket's name is no live widget's: a
  // dead one's socket, or a file put there (the folder is the user's alone).
  // Only a folder is left alone, and said to keep the guard off.
  struct stat info {};
  if (::lstat(socketPath.c_str(), &info) == 0 &&
      (S_ISDIR(info.st_mode) || ::unlink(socketPath.c_str()) != 0)) {
    const std::string why = S_ISDIR(info.st_mode) ? "it is a folder" : std::strerror(errno);
    ::close(lock);
    auto instance = unguarded();
    instance->problem_ = "cannot use " + socketPath + " (" + why +
                         "), so another vesk-today may start beside this one";
    return instance;
  }
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // Mode 0600 before listen(): until then nobody can connect.
  if (listening < 0 ||
      ::bind(listening, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(listening, 8) != 0) {
    if (listening >= 0) ::close(listening);
    ::close(lock);
    return unguarded();
  }
  return std::unique_ptr<SingleInstance>(
      new SingleInstance(Outcome::First, socketPath, lock, listening));
}

SingleInstance::~SingleInstance() {
  notifier_.reset();
  if (listening_ >= 0) {
    // Removed while the lock is still held, so never a successor's socket.
    ::unlink(socketPath_.c_str());
    ::close(listening_);
  }
  if (lock_ >= 0) ::close(lock_);
}

void SingleInstance::onHandOver(std::function<void()> raise) {
  notifier_.reset();
  raise_ = std::move(raise);
  if (listening_ < 0 || !raise_) return;
  notifier_ = std::make_unique<QSocketNotifier>(listening_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { answer(); });
}

void SingleInstance::answer() {
  // Everything queued at once; the listening socket never blocks.
  for (;;) {
    const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Out of descriptors the connection stays queued and the notifier
      // would fire at once again: look again in a second.
      if (errno == EMFILE || errno == ENFILE) {
        notifier_->setEnabled(false);
        QTimer::singleShot(1000, notifier_.get(), [this] { notifier_->setEnabled(true); });
      }
      return;
    }
    const bool ours = peerIsThisUser(fd);
    if (ours) {
      // Small enough for any socket buffer: it never waits.
      [[maybe_unused]] const ssize_t sent =
          ::send(fd, kReply, sizeof kReply - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    ::close(fd);
    if (ours && raise_) raise_();
  }
}

}  // namespace host
