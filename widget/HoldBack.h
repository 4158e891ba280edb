#pragma once

#include <optional>
#include <string>
#include <vector>

namespace widget {

// After a toggle or a seek the widget shows what it asked for at once; for a
// while after, the player's files may still say what was before, so the
// fields the action changed are not taken from them until the window ends.
// One slot: each window opened replaces the last one's end and fields.
class HoldBack {
 public:
  // Long enough for the player to rewrite its state file after a command.
  static constexpr double kSeconds = 2.0;

  // Opens a window from now on for `fields`, ending a window still open.
  void holdBack(std::vector<std::string> fields);
  // The fields held back now; none when no window is open.
  std::optional<std::vector<std::string>> fieldsHeldNow() const;

  // The end of the last window, in monotonic seconds (foundation::Clock::
  // monotonicNow): setting the wall clock back must not stretch it. None
  // until the first action opens one; kept after it passed.
  const std::optional<double>& ignoreUpdatesUntil() const { return ignoreUpdatesUntil_; }
  // The fields the last window held back, kept after it passed.
  const std::vector<std::string>& ignoredFields() const { return ignoredFields_; }

 private:
  std::optional<double> ignoreUpdatesUntil_;
  std::vector<std::string> ignoredFields_;
};

}  // namespace widget
