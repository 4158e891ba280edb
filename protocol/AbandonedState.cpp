/*
 * Settles a dead player's state in three steps: take the instance's lock without waiting, see that
 * no other known player answers, then have the container writer pause what was left. A step that
 * fails is not reported.
 */
#include "protocol/AbandonedState.h"

#include <fcntl.h>
#include <sys/file.h>

#include "platform/foundation/FileDescriptor.h"
#include "protocol/CommandSocket.h"
#include "protocol/ContainerWriter.h"
#include "protocol/UnixAddress.h"

namespace protocol {

void pauseStateOfGonePlayer(const std::string& socketPath, const std::string& group) {
  const foundation::FileDescriptor lock(
      ::open(commandLockPath(socketPath).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  // Taken: an instance is starting (or runs after all), and writes its own.
  if (!lock.valid() || ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return;
  const auto slash = socketPath.rfind('/');
  if (slash == std::string::npos) return;
  const std::string runtime = socketPath.substr(0, slash);
  // The lock belongs to this one socket path, so players on other sockets have to be asked; one
  // answer leaves the state alone.
  for (const char* program : kPlayerPrograms) {
    const std::string other = commandSocketPath(runtime, program);
    if (other != socketPath && socketAnswers(other)) return;
  }
  auto writer = ContainerWriter::make(group);
  if (writer) writer->pauseAbandonedState();
}

}  // namespace protocol
