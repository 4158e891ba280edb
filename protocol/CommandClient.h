#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace protocol {

// How a command URL fared on its way to the running instance.
struct CommandDelivery {
  enum class Outcome {
    Done,      // carried out
    Refused,   // the instance answered with a reason (a malformed URL, say)
    NoServer,  // nothing answers at the socket: no instance runs
    Failed,    // something else went wrong on the way
  };
  Outcome outcome;
  std::string message;  // the reason, unless Done
};

// Hands one URL to the instance at `socketPath` and waits at most `patience`
// for its answer. An instance of another user is never told anything.
CommandDelivery sendCommandURL(const std::string& socketPath, std::string_view url,
                               std::chrono::milliseconds patience);

}  // namespace protocol
