#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace protocol {

// Lets at most one notice of each reason through in each kInterval, across
// processes: handlers live a moment each, so what was told when is kept in
// a small file of the user's private runtime directory, read and replaced
// whole (a temporary renamed over it) under a lock beside it.
class NoticeThrottle {
 public:
  static constexpr auto kInterval = std::chrono::seconds(10);
  // Reasons remembered at most; the oldest go first.
  static constexpr std::size_t kMostReasons = 32;

  // `runtime` is the private runtime directory; `name` the file's name in it.
  NoticeThrottle(std::string runtime, std::string name);

  // Whether a notice of `reason` may go out at `now` (CLOCK_BOOTTIME, which
  // every process shares and no one can set back); if so it is remembered as
  // told at `now`. Anything it cannot read or write safely counts as no
  // memory: the notice goes.
  bool admit(std::string_view reason, std::chrono::milliseconds now) const;
  bool admit(std::string_view reason) const;

 private:
  std::string runtime_;
  std::string name_;
};

}  // namespace protocol
