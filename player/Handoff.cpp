#include "player/Handoff.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/foundation/FileDescriptor.h"
#include "protocol/AbandonedState.h"
#include "protocol/CommandClient.h"
#include "protocol/CommandURL.h"
#include "protocol/UndeliveredCommand.h"

extern char** environ;

namespace player {

namespace {

using Outcome = protocol::CommandDelivery::Outcome;

constexpr auto kAnswerPatience = std::chrono::milliseconds(3000);
constexpr auto kRetryInterval = std::chrono::milliseconds(10);

bool isOwnRegularFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// The log, begun afresh: a regular file of the user's. Opening never waits
// (a FIFO at the name would block until someone read it), and whatever else
// stands there (a FIFO, a device, a link) is replaced by a new file.
foundation::FileDescriptor openLog(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  foundation::FileDescriptor log(::open(path.c_str(), kFlags, 0600));
  if (!log.valid() || !isOwnRegularFile(log.get())) {
    log.reset();
    ::unlink(path.c_str());
    log = foundation::FileDescriptor(::open(path.c_str(), kFlags | O_EXCL, 0600));
  }
  if (!log.valid() || !isOwnRegularFile(log.get()) || ::ftruncate(log.get(), 0) != 0) return {};
  ::fchmod(log.get(), 0600);
  return log;
}

// The player, in a session of its own so that it outlives this handler and
// whatever started it, and with none of the caller's streams: `$(...)` in a
// shell, or a program reading the handler's error, waits for their end. It
// reads nothing and writes its reports to `logPath` (or nowhere).
bool startPlayer(const std::string& program, const std::string& logPath, pid_t& pid) {
  foundation::FileDescriptor log = openLog(logPath);
  if (!log.valid()) log = foundation::FileDescriptor(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!log.valid()) return false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log.get(), STDERR_FILENO);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  // Paused, so that the command it is started for decides: a press of Play
  // in an idle widget (togglePlay) makes it play, not pause what it began.
  char* argv[] = {const_cast<char*>("vesk-player"), const_cast<char*>("--paused"), nullptr};
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0;
}

}  // namespace

int Handoff::deliver(const std::string& url) const {
  const auto undelivered = [&url](const std::string& reason, int status = 1) {
    return protocol::reportUndeliveredCommand("vesk-player", url, reason, status);
  };
  auto delivery = protocol::sendCommandURL(socketPath, url, kAnswerPatience);
  if (delivery.outcome == Outcome::NoServer) {
    // Nobody to tell that the URL is wrong: say it here, and start nothing.
    const protocol::ParsedCommand parsed = protocol::parseCommandURL(url);
    if (!parsed.command) return undelivered(parsed.error);
    pid_t player = 0;
    if (!startPlayer(program, logPath, player)) {
      protocol::pauseStateOfGonePlayer(socketPath, group);
      return undelivered("cannot start " + program);
    }
    const auto deadline = std::chrono::steady_clock::now() + startPatience;
    bool exited = false;
    while (delivery.outcome == Outcome::NoServer && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kRetryInterval);
      // One started at the same moment may have won; this one then exits
      // and the other answers.
      if (!exited) exited = waitpid(player, nullptr, WNOHANG) == player;
      delivery = protocol::sendCommandURL(socketPath, url, kAnswerPatience);
    }
    if (delivery.outcome == Outcome::NoServer) {
      protocol::pauseStateOfGonePlayer(socketPath, group);
      return undelivered(
          (exited ? "the player it started has stopped" : "the player it started does not answer") +
          std::string(" (see ") + logPath + ")");
    }
  }
  switch (delivery.outcome) {
    case Outcome::Done:
      return 0;
    case Outcome::Refused:
      return undelivered(delivery.message);
    case Outcome::Unanswered:
      return undelivered(delivery.message, protocol::kExitUnanswered);
    default:
      return undelivered("cannot hand the command to the player: " + delivery.message);
  }
}

}  // namespace player
