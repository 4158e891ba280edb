/*
 * Sends one command URL over a local socket and turns the reply into an outcome. It connects,
 * checks who holds the other end, sends the line and reads until the peer closes. The socket never
 * blocks; one deadline, set at the start, bounds the waits in all these steps. Running out of time
 * is a failure until the line is sent, and Unanswered afterwards.
 */
#include "protocol/CommandClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/foundation/FileDescriptor.h"
#include "protocol/CommandSocket.h"
#include "protocol/UnixAddress.h"

namespace protocol {

namespace {

using Outcome = CommandDelivery::Outcome;
using Clock = std::chrono::steady_clock;

constexpr auto kConnectRetry = std::chrono::milliseconds(5);

// Reads errno, so it must directly follow the call that failed.
CommandDelivery failed(const std::string& what) {
  return {Outcome::Failed, what + ": " + std::strerror(errno)};
}

// Waits for `events` until the deadline; false when it passed.
bool await(int fd, short events, Clock::time_point deadline) {
  // The time left is worked out anew each round, so interruptions don't extend the wait. Less than
  // a millisecond rounds down to zero and counts as passed.
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd request{fd, events, 0};
    const int ready = ::poll(&request, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

CommandDelivery sendCommandURL(const std::string& socketPath, std::string_view url,
                               std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  const auto address = unixAddress(socketPath);
  if (!address) return {Outcome::Failed, socketPath + " is too long for a socket"};
  // A newline ends the command, so one inside the URL would split it in two.
  if (url.find('\n') != std::string_view::npos || url.size() > kMaxCommandLineLength) {
    return {Outcome::Failed, "a command URL is one short line"};
  }
  const foundation::FileDescriptor fd(
      ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return failed("socket");
  // A local socket whose queue of waiting connections is full says EAGAIN
  // rather than letting a non-blocking connect wait: try again while the
  // patience lasts, as a busy server takes them in.
  while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    // No socket file, or nobody listening on it: kept apart from Failed, so that the caller can
    // tell that no player runs.
    if (errno == ENOENT || errno == ECONNREFUSED) return {Outcome::NoServer, {}};
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return failed(socketPath);
    if (Clock::now() >= deadline) return {Outcome::Failed, "the player is too busy to answer"};
    std::this_thread::sleep_for(kConnectRetry);
  }
  // Checked before anything is sent, so the command reaches only a process of the same user.
  const auto user = peerUser(fd.get());
  if (!user || *user != ::geteuid()) {
    return {Outcome::Failed, socketPath + " is held by another user"};
  }

  std::string line = std::string(url) + "\n";
  std::string_view rest = line;
  while (!rest.empty()) {
    // With MSG_NOSIGNAL a peer that has closed gives an error here instead of a SIGPIPE that could
    // end the process.
    const ssize_t n = ::send(fd.get(), rest.data(), rest.size(), MSG_NOSIGNAL);
    if (n >= 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
    } else if (errno == EAGAIN) {
      if (!await(fd.get(), POLLOUT, deadline))
        return {Outcome::Failed, "the player takes no command"};
    } else if (errno != EINTR) {
      return failed("sending the command");
    }
  }

  std::string answer;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n > 0) {
      answer.append(buffer, static_cast<std::size_t>(n));
      // Stops collecting from a peer that keeps sending, so the answer cannot grow without bound.
      if (answer.size() > kMaxCommandLineLength) break;
    } else if (n == 0) {
      break;
    } else if (errno == EAGAIN) {
      // The line is on its way: a player that is stopped or busy may act on
      // it later, so this is no plain failure.
      if (!await(fd.get(), POLLIN, deadline)) return {Outcome::Unanswered, kUnansweredMessage};
    } else if (errno != EINTR) {
      return failed("reading the answer");
    }
  }
  // Only the first line counts: `ok` and a newline become `ok`. An answer closed without a newline
  // is taken as it is.
  if (const auto end = answer.find('\n'); end != std::string::npos) answer.resize(end);
  if (answer == "ok") return {Outcome::Done, {}};
  constexpr std::string_view kError = "error: ";
  if (answer.starts_with(kError)) return {Outcome::Refused, answer.substr(kError.size())};
  // Also reached when the peer closes without a word, which leaves the answer empty.
  return {Outcome::Failed, "the instance gave no answer"};
}

}  // namespace protocol
