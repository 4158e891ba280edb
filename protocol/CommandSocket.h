#pragma once

#include <cstddef>
#include <string>

// The local socket through which the handler of vesk:// URLs hands each URL
// to the running player. One line each way: the URL, then "ok" or
// "error: " and the reason.

namespace protocol {

// The programs of this project that write the container, each answering at
// its own socket.
inline constexpr const char* kPlayerPrograms[] = {"vesk-player", "vesk-mpris"};

// A command line longer than this is refused; URLs are far shorter.
inline constexpr std::size_t kMaxCommandLineLength = 4096;

// `<runtime>/<program>.socket`, the socket of the program's running instance.
std::string commandSocketPath(const std::string& runtimeDirectory, const std::string& program);

// The lock file that only the instance answering at `socketPath` holds.
std::string commandLockPath(const std::string& socketPath);

}  // namespace protocol
