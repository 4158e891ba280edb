#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ContainerDirectory.h"
#include "platform/foundation/Data.h"
#include "widget/HoldBack.h"
#include "widget/PlaybackValues.h"

namespace widget {

// What the half-second poll remembers between its ticks: the hold-back window
// that a toggle or a seek opens, what the last tick applied, and (in the
// process's ArtworkDate) the artwork's time at its last load. It reads; the
// controller applies what it answers.
class StatePoll {
 public:
  // What a tick passes on: the values less the fields held back (none for a
  // missing or invalid state file).
  struct Applied {
    std::optional<PlaybackValues> values;
  };

  // Reads and decodes the current-state file in `container` (null when none
  // can be located) and drops the fields held back now. None when the tick would apply
  // exactly what the last one applied.
  std::optional<Applied> stateToApply(const foundation::ContainerDirectory* container);
  // Asks the artwork file's time in `container` anew: whether the artwork is
  // to be loaded again.
  bool artworkToLoad(const foundation::ContainerDirectory* container);
  // Values the poll did not read were applied: the next tick applies whatever
  // it reads.
  void forgetLastApplied() { lastPolled_.reset(); }

  HoldBack& holdBack() { return holdBack_; }
  const HoldBack& holdBack() const { return holdBack_; }

 private:
  // What a tick applied: the state file's bytes (none when unread), the
  // fields it held back (none while no hold-back window was open) and the end
  // of the last window opened. A toggle or a seek changes the screen itself,
  // so the first tick after it applies the file again, whatever its bytes:
  // otherwise a window that no tick fell inside would leave its change shown.
  struct PolledState {
    std::optional<foundation::Data> bytes;
    std::optional<std::vector<std::string>> heldBack;
    std::optional<double> lastWindowEnd;
    friend bool operator==(const PolledState&, const PolledState&) = default;
  };

  HoldBack holdBack_;
  // None before the first tick and after anything else applied values.
  std::optional<PolledState> lastPolled_;
};

}  // namespace widget
