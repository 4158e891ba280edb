#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <optional>
#include <string>

namespace protocol {

// The address of a socket file; none when the path does not fit one.
std::optional<sockaddr_un> unixAddress(const std::string& path);

// The user id of the process at the other end of a connected local socket,
// as the kernel recorded it when the connection was made; none if unknown.
std::optional<uid_t> peerUser(int fd);

// Whether something listens at the socket `path`: an instance, perhaps
// stopped (SIGSTOP), but alive. It is told nothing; the servers here drop a
// peer that sends nothing. True when it cannot tell (no socket to ask with).
bool socketAnswers(const std::string& path);

}  // namespace protocol
