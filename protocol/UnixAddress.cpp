/*
 * Builds Unix socket addresses from paths, asks the kernel which user is at the other end of a
 * connection, and probes whether a path has a listener.
 */
#include "protocol/UnixAddress.h"

#include <algorithm>
#include <cerrno>

#include "platform/foundation/FileDescriptor.h"

namespace protocol {

std::optional<sockaddr_un> unixAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero, which the zeroed structure supplies; an
  // embedded zero would cut the name short.
  if (path.empty() || path.size() >= sizeof address.sun_path ||
      path.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  std::copy(path.begin(), path.end(), address.sun_path);
  return address;
}

std::optional<uid_t> peerUser(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials) {
    return std::nullopt;
  }
  return credentials.uid;
}

bool socketAnswers(const std::string& path) {
  const auto address = unixAddress(path);
  if (!address) return false;
  const foundation::FileDescriptor fd(
      ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  // With no socket to probe with, the path counts as in use.
  if (!fd.valid()) return true;
  int result;
  do {
    result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  } while (result != 0 && errno == EINTR);
  // Only a missing file or a refused connection means nobody listens; a full queue (EAGAIN) counts
  // as an answer.
  return result == 0 || (errno != ENOENT && errno != ECONNREFUSED);
}

}  // namespace protocol
