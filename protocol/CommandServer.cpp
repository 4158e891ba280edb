#include "protocol/CommandServer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "protocol/CommandSocket.h"
#include "protocol/DescriptorBudget.h"
#include "protocol/UnixAddress.h"

namespace protocol {

namespace {

template <class T>
Result<T> systemFailure(const std::string& what) {
  return Result<T>::failure(what + ": " + std::strerror(errno));
}

// What `path` names now, without following a link; none when nothing.
std::optional<CommandServer::FileIdentity> identityAt(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return CommandServer::FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

struct CommandServer::Client {
  foundation::FileDescriptor fd;
  std::string line;
  std::unique_ptr<QSocketNotifier> notifier;
  std::unique_ptr<QTimer> deadline;
};

Result<std::unique_ptr<CommandServer>> CommandServer::listen(const std::string& path,
                                                             Handler handler, Reporter reporter) {
  using Made = Result<std::unique_ptr<CommandServer>>;
  const auto address = unixAddress(path);
  if (!address) return Made::failure(path + " is too long for a socket");

  const std::string lockPath = commandLockPath(path);
  foundation::FileDescriptor lock(
      ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock.valid()) return systemFailure<std::unique_ptr<CommandServer>>(lockPath);
  // A handler may hold the lock for a moment, to rewrite the state of a
  // player that died (pauseStateOfGonePlayer); an instance holds it for good,
  // and answers at the socket once it has started.
  const auto patience = std::chrono::steady_clock::now() + kLockPatience;
  while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return systemFailure<std::unique_ptr<CommandServer>>(lockPath);
    if (socketAnswers(path) || std::chrono::steady_clock::now() >= patience) {
      return Made::failure("another instance already answers at " + path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  struct stat lockInfo {};
  if (::fstat(lock.get(), &lockInfo) != 0) {
    return systemFailure<std::unique_ptr<CommandServer>>(lockPath);
  }

  // Holding the lock, any socket left here is a dead instance's. Anything
  // else in its place is not ours to remove.
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode)) return Made::failure(path + " exists and is no socket");
    if (::unlink(path.c_str()) != 0) return systemFailure<std::unique_ptr<CommandServer>>(path);
  }

  foundation::FileDescriptor socket(
      ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valid()) return systemFailure<std::unique_ptr<CommandServer>>("socket");
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return systemFailure<std::unique_ptr<CommandServer>>(path);
  }
  // Before listen: until then nobody can connect, whatever the umask made of
  // the file's mode.
  if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &info) != 0 ||
      ::listen(socket.get(), SOMAXCONN) != 0) {
    auto failure = systemFailure<std::unique_ptr<CommandServer>>(path);
    ::unlink(path.c_str());
    return failure;
  }
  return std::unique_ptr<CommandServer>(new CommandServer(
      path, std::move(lock), {lockInfo.st_dev, lockInfo.st_ino}, std::move(socket),
      {info.st_dev, info.st_ino}, std::move(handler), std::move(reporter)));
}

CommandServer::CommandServer(std::string path, foundation::FileDescriptor lock,
                             FileIdentity lockFile, foundation::FileDescriptor socket,
                             FileIdentity socketFile, Handler handler, Reporter reporter)
    : path_(std::move(path)),
      lock_(std::move(lock)),
      lockFile_(lockFile),
      socket_(std::move(socket)),
      socketFile_(socketFile),
      handler_(std::move(handler)),
      reports_(std::move(reporter)),
      notifier_(std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { acceptClients(); });
  backoff_.setSingleShot(true);
  QObject::connect(&backoff_, &QTimer::timeout, [this] {
    notifier_->setEnabled(true);
    acceptClients();
  });
}

CommandServer::~CommandServer() {
  clients_.clear();
  backoff_.stop();
  notifier_.reset();
  // A later instance may have replaced a file someone removed by hand.
  if (identityAt(path_) == socketFile_) {
    ::unlink(path_.c_str());
  }
  socket_.reset();
  lock_.reset();  // the lock file stays: removing it would race the next instance's lock
}

bool CommandServer::holdsItsPlace() const {
  return identityAt(path_) == socketFile_ && identityAt(commandLockPath(path_)) == lockFile_;
}

void CommandServer::acceptClients() {
  // A bounded batch per wake-up: a flood of connections must not keep the
  // loop from the player's own work. The rest wake the notifier again.
  for (int taken = 0; taken < 32; ++taken) {
    foundation::FileDescriptor fd(
        ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.valid()) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // all taken
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Out of descriptors, the client that has waited longest gives its own
      // to the newcomer. With none of ours to give, or any other failure,
      // the waiting connection would wake the loop at once, forever: wait.
      const bool outOfDescriptors = errno == EMFILE || errno == ENFILE;
      if (outOfDescriptors && !clients_.empty()) {
        evictOldest();
        continue;
      }
      reports_.report(std::string("cannot take a command connection: ") + std::strerror(errno));
      backOff();
      return;
    }
    const auto user = peerUser(fd.get());
    if (!user || *user != ::geteuid()) {
      reports_.report("refused a command connection from " +
                      (user ? "user " + std::to_string(*user) : std::string("an unknown user")));
      continue;
    }
    // Near the process's limit a newcomer takes the place of the client that
    // has waited longest: the program's own writes need descriptors too,
    // and GLib ends the process when it finds none.
    if (!clients_.empty() && (clients_.size() >= kMaxClients ||
                              !descriptorsAvailable(kDescriptorReserve, socket_.get()))) {
      evictOldest();
    }
    const std::uint64_t id = nextClient_++;
    auto client = std::make_unique<Client>();
    client->notifier = std::make_unique<QSocketNotifier>(fd.get(), QSocketNotifier::Read);
    client->deadline = std::make_unique<QTimer>();
    client->deadline->setSingleShot(true);
    client->fd = std::move(fd);
    // By id, not by pointer: a client may be gone when a late event arrives.
    QObject::connect(client->notifier.get(), &QSocketNotifier::activated, client->notifier.get(),
                     [this, id] { readFrom(id); });
    QObject::connect(client->deadline.get(), &QTimer::timeout, client->deadline.get(),
                     [this, id] { drop(id); });
    client->deadline->start(kClientPatience);
    clients_.emplace(id, std::move(client));
    // A handler's line is usually there already: serve it before the next.
    readFrom(id);
  }
}

void CommandServer::evictOldest() {
  const std::uint64_t oldest = clients_.begin()->first;
  readFrom(oldest);  // a line that has come meanwhile is still served
  drop(oldest);
}

void CommandServer::backOff() {
  notifier_->setEnabled(false);
  backoff_.start(kDescriptorBackoff);
}

void CommandServer::readFrom(std::uint64_t id) {
  const auto found = clients_.find(id);
  if (found == clients_.end()) return;
  Client& client = *found->second;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(client.fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return;  // the rest comes later
      drop(id);
      return;
    }
    if (n == 0) {  // the client closed its side: what it sent is the line
      if (client.line.empty()) {
        drop(id);  // a peer that only looked whether anyone answers
      } else {
        reply(id, handler_(client.line));
      }
      return;
    }
    client.line.append(buffer, static_cast<std::size_t>(n));
    if (const auto end = client.line.find('\n'); end != std::string::npos) {
      client.line.resize(end);
      reply(id, handler_(client.line));
      return;
    }
    if (client.line.size() > kMaxCommandLineLength) {
      reports_.report("refused a command line of over " + std::to_string(kMaxCommandLineLength) +
                      " bytes");
      reply(id, "command line too long");
      return;
    }
  }
}

void CommandServer::reply(std::uint64_t id, const std::string& error) {
  const auto found = clients_.find(id);
  if (found == clients_.end()) return;
  const std::string reply = error.empty() ? "ok\n" : "error: " + error + "\n";
  // A reply of a few bytes fits any socket buffer; a client that does not
  // read it loses it, and nothing waits for it.
  [[maybe_unused]] const ssize_t sent =
      ::send(found->second->fd.get(), reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  drop(id);
}

void CommandServer::drop(std::uint64_t id) {
  const auto found = clients_.find(id);
  if (found == clients_.end()) return;
  std::unique_ptr<Client> client = std::move(found->second);
  clients_.erase(found);
  // Called from the client's own notifier or timer: those go once the event
  // has been handled.
  client->notifier->setEnabled(false);
  client->notifier.release()->deleteLater();
  client->deadline->stop();
  client->deadline.release()->deleteLater();
}

}  // namespace protocol
