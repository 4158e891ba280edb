#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace protocol {

// How a command URL fared on its way to the running instance.
struct CommandDelivery {
  enum class Outcome {
    Done,        // carried out
    Refused,     // the instance answered with a reason (a malformed URL, say)
    NoServer,    // nothing answers at the socket: no instance runs
    Unanswered,  // sent whole, but no answer in time: it may still be carried out
    Failed,      // something else went wrong on the way: not sent
  };
  Outcome outcome;
  std::string message;  // the reason, unless Done
};

// How a handler ends on each outcome: 0 carried out; 1 refused, or never
// sent; 2 a bad command line; 3 sent, but the instance (stopped, or stuck)
// gave no answer in time, so the command may yet be carried out.
inline constexpr int kExitUnanswered = 3;
inline constexpr char kUnansweredMessage[] = "sent, no answer in time: it may still be carried out";

// Hands one URL to the instance at `socketPath` and waits at most `patience`
// for its answer. An instance of another user is never told anything.
CommandDelivery sendCommandURL(const std::string& socketPath, std::string_view url,
                               std::chrono::milliseconds patience);

}  // namespace protocol
