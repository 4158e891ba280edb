#include "player/Handoff.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "protocol/CommandClient.h"
#include "protocol/CommandURL.h"

extern char** environ;

namespace {

using Outcome = protocol::CommandDelivery::Outcome;

constexpr auto kAnswerPatience = std::chrono::milliseconds(3000);
constexpr auto kRetryInterval = std::chrono::milliseconds(10);

int fail(const std::string& message) {
  std::cerr << "vesk-player: " << message << '\n';
  return 1;
}

// The player, in a session of its own so that it outlives this handler and
// whatever started it; it reads nothing, and says what it must where this
// handler would.
bool startPlayer(const std::string& program, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  char* argv[] = {const_cast<char*>("vesk-player"), nullptr};
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0;
}

}  // namespace

int Handoff::deliver(const std::string& url) const {
  auto delivery = protocol::sendCommandURL(socketPath, url, kAnswerPatience);
  if (delivery.outcome == Outcome::NoServer) {
    // Nobody to tell that the URL is wrong: say it here, and start nothing.
    const protocol::ParsedCommand parsed = protocol::parseCommandURL(url);
    if (!parsed.command) return fail(parsed.error);
    pid_t player = 0;
    if (!startPlayer(program, player)) return fail("cannot start " + program);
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
      return fail(exited ? "the player it started has stopped"
                         : "the player it started does not answer");
    }
  }
  switch (delivery.outcome) {
    case Outcome::Done:
      return 0;
    case Outcome::Refused:
      return fail(delivery.message);
    default:
      return fail("cannot hand the command to the player: " + delivery.message);
  }
}
