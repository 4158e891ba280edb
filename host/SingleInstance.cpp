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

#include "host/HandOverReply.h"
#include "host/HandOverRequest.h"
#include "platform/foundation/FileChecks.h"
#include "platform/foundation/FileDescriptor.h"
#include "protocol/UnixAddress.h"

namespace host {

namespace {

// How long a later vesk-today waits for the first to listen, which may be
// starting, and then for its answer, which waits a little for the window
// manager.
constexpr auto kPatience = std::chrono::seconds(3);
constexpr int kReplyPatienceMilliseconds = 8000;
// Later ones that may wait for their answers at once; more are turned away.
constexpr std::size_t kMostWaiting = 8;

// The user's own runtime directory, as the widget requires for the container.
bool isPrivateDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &info) == 0 &&
         foundation::file_checks::isPrivateDirectory(info);
}

enum class Asked { NotListening, Answered, Silent };

// Hands the command line to the first vesk-today and reads its answer,
// whole, into `reply`.
Asked askFirst(const sockaddr_un& address, const std::string& request, std::string& reply) {
  const foundation::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid() ||
      ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Asked::NotListening;
  }
  if (protocol::peerUser(fd.get()) != ::geteuid()) return Asked::Silent;
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::send(fd.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Asked::Silent;
    sent += std::size_t(n);
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyPatienceMilliseconds);
  pollfd waiting{fd.get(), POLLIN, 0};
  char buffer[4096];
  while (reply.size() <= HandOverReply::kLargest) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&waiting, 1, int(left.count())) <= 0) break;
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) return reply.empty() ? Asked::Silent : Asked::Answered;
    reply.append(buffer, std::size_t(n));
  }
  return Asked::Silent;
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& runtimeDirectory,
                                                      const std::vector<std::string>& arguments) {
  const auto unguarded = [] {
    return std::unique_ptr<SingleInstance>(new SingleInstance(Outcome::Unguarded, {}));
  };
  if (!isPrivateDirectory(runtimeDirectory)) return unguarded();
  const std::string base = runtimeDirectory + (runtimeDirectory.ends_with('/') ? "" : "/");
  const std::string socketPath = base + "vesk-today.socket";
  const auto address = protocol::unixAddress(socketPath);
  if (!address) return unguarded();

  foundation::FileDescriptor lock(::open((base + "vesk-today.lock").c_str(),
                                         O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                                         0600));
  if (!lock.valid()) return unguarded();
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    lock.reset();  // not held while the first is asked
    // The first may hold the lock and not listen yet: it is starting. Once
    // it listens the command line goes once: an option is not applied twice.
    const std::string request = HandOverRequest{arguments}.encoded();
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::string reply;
    Asked asked = Asked::NotListening;
    while ((asked = askFirst(*address, request, reply)) == Asked::NotListening &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto instance = std::unique_ptr<SingleInstance>(new SingleInstance(
        asked == Asked::Answered ? Outcome::HandedOver : Outcome::NoAnswer, socketPath));
    instance->reply_ = std::move(reply);
    return instance;
  }

  // Holding the lock, whatever is at the socket's name is no live widget's: a
  // dead one's socket, or a file put there (the folder is the user's alone).
  // Only a folder is left alone, and said to keep the guard off.
  struct stat info {};
  if (::lstat(socketPath.c_str(), &info) == 0 &&
      (S_ISDIR(info.st_mode) || ::unlink(socketPath.c_str()) != 0)) {
    const std::string why = S_ISDIR(info.st_mode) ? "it is a folder" : std::strerror(errno);
    auto instance = unguarded();
    instance->problem_ = "cannot use " + socketPath + " (" + why +
                         "), so another vesk-today may start beside this one";
    return instance;
  }
  foundation::FileDescriptor listening(
      ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  // Mode 0600 before listen(): until then nobody can connect.
  if (!listening.valid() ||
      ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(listening.get(), 8) != 0) {
    return unguarded();
  }
  return std::unique_ptr<SingleInstance>(
      new SingleInstance(Outcome::First, socketPath, std::move(lock), std::move(listening)));
}

SingleInstance::~SingleInstance() {
  notifier_.reset();
  connections_.clear();
  if (listening_.valid()) {
    // Removed while the lock is still held, so never a successor's socket.
    ::unlink(socketPath_.c_str());
    listening_.reset();
  }
  lock_.reset();
}

void SingleInstance::onHandOver(HandOver handOver) {
  notifier_.reset();
  connections_.clear();
  handOver_ = std::move(handOver);
  if (!listening_.valid() || !handOver_) return;
  notifier_ = std::make_unique<QSocketNotifier>(listening_.get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { accept(); });
}

void SingleInstance::accept() {
  std::erase_if(connections_, [](const auto& connection) { return connection->finished(); });
  // Everything queued at once; the listening socket never blocks.
  for (;;) {
    foundation::FileDescriptor fd(
        ::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.valid()) {
      // Out of descriptors the connection stays queued and the notifier
      // would fire at once again: look again in a second.
      if (errno == EMFILE || errno == ENFILE) {
        notifier_->setEnabled(false);
        QTimer::singleShot(1000, notifier_.get(), [this] { notifier_->setEnabled(true); });
      }
      return;
    }
    if (protocol::peerUser(fd.get()) != ::geteuid() || connections_.size() >= kMostWaiting)
      continue;
    connections_.push_back(std::make_shared<HandOverConnection>(
        std::move(fd), [this](const std::vector<std::string>& arguments,
                              const std::weak_ptr<HandOverConnection>& connection) {
          handOver_(arguments, [connection](const std::string& reply) {
            if (const auto open = connection.lock()) open->answer(reply);
          });
        }));
  }
}

}  // namespace host
