/*
 * Builds both paths by plain concatenation, so the lock file sits in its socket's own directory.
 */
#include "protocol/CommandSocket.h"

namespace protocol {

std::string commandSocketPath(const std::string& runtimeDirectory, const std::string& program) {
  return runtimeDirectory + "/" + program + ".socket";
}

std::string commandLockPath(const std::string& socketPath) {
  return socketPath + ".lock";
}

}  // namespace protocol
