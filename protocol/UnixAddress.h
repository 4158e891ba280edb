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

}  // namespace protocol
