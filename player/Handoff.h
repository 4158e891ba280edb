#pragma once

#include <chrono>
#include <string>

namespace player {

// The handler's side of vesk-player: what runs when the desktop opens a
// vesk:// URL. It hands the URL to the running player and exits, so that the
// next command follows at once; when no player runs, it starts one first.
struct Handoff {
  std::string socketPath;
  std::string program;  // the player to start, this very program
  // Where a player this handler starts says what it has to say: it keeps
  // none of the caller's streams, which a caller may be waiting to see end.
  std::string logPath;
  // The container's application group: a state that a player left playing
  // as it died is paused when no new one can be made to answer.
  std::string group;
  // How long a player just started may take before it answers.
  std::chrono::milliseconds startPatience{5000};

  // 0 when the player carried the command out; 1, with the reason on
  // standard error, when it refused it or could not be reached;
  // protocol::kExitUnanswered when it was sent but got no answer in time.
  int deliver(const std::string& url) const;
};

}  // namespace player
