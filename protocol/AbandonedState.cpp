#include "protocol/AbandonedState.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/foundation/FileDescriptor.h"
#include "protocol/CommandSocket.h"
#include "protocol/ContainerWriter.h"
#include "protocol/UnixAddress.h"

namespace protocol {

namespace {

// Whether something listens at the socket: a player, perhaps stopped
// (SIGSTOP), but alive. It is told nothing; it drops a peer that sends
// nothing.
bool answers(const std::string& path) {
  const auto address = unixAddress(path);
  if (!address) return false;
  const foundation::FileDescriptor fd(
      ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return true;  // unknown: leave the state alone
  int result;
  do {
    result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  } while (result != 0 && errno == EINTR);
  return result == 0 || (errno != ENOENT && errno != ECONNREFUSED);
}

}  // namespace

void pauseStateOfGonePlayer(const std::string& socketPath, const std::string& group) {
  const foundation::FileDescriptor lock(
      ::open(commandLockPath(socketPath).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  // Taken: an instance is starting (or runs after all), and writes its own.
  if (!lock.valid() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return;
  const auto slash = socketPath.rfind('/');
  if (slash == std::string::npos) return;
  const std::string runtime = socketPath.substr(0, slash);
  for (const char* program : kPlayerPrograms) {
    const std::string other = commandSocketPath(runtime, program);
    if (other != socketPath && answers(other)) return;
  }
  auto writer = ContainerWriter::make(group);
  if (writer) writer->pauseAbandonedState();
}

}  // namespace protocol
