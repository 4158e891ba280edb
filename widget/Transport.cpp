#include "widget/Transport.h"

#include "platform/appkit/desktop/Workspace.h"
#include "platform/appkit/drawing/AttributedString.h"
#include "platform/foundation/URL.h"
#include "protocol/Contract.h"
#include "widget/CommandText.h"

namespace widget {

void Transport::setPlaying(bool playing) {
  playing_ = playing;
  views_.playButton->setHidden(playing);
  views_.pauseButton->setHidden(!playing_);
}

void Transport::previous() const {
  commandApp(std::string(kCommandPrevious));
}

void Transport::next() const {
  commandApp(std::string(kCommandNext));
}

void Transport::togglePlay() {
  // With no track shown there is nothing to swap and nothing to hold back.
  if (views_.titleLabel->attributedStringValue()->length() != 0) {
    holdBack_.holdBack({protocol::kPlayingKey});
    setPlaying(!playing_);
  }
  commandApp(std::string(kCommandTogglePlay));
}

void Transport::seek(float value) {
  commandApp(seekCommandText(value));
  holdBack_.holdBack({protocol::kRatioKey, protocol::kElapsedKey, protocol::kRemainingKey});
  // Nothing else changes on screen: the knob stands where the user put it,
  // and the time labels keep their text until the player's own times come.
}

void Transport::commandApp(const std::string& command) const {
  const auto url = foundation::URL::URLWithString(commandURLText(command));
  if (!url) return;
  // Behind a handler that is slow or hung, a burst of presses must not turn
  // into a queue that plays out long after: one more "previous" or "next"
  // waiting is enough, and a second press of play or pause takes back the
  // one still waiting, as it takes back the buttons' swap. Seeks collapse to
  // the newest on their own.
  appkit::WorkspaceLaunchOptions options = appkit::kWorkspaceLaunchWithoutActivation;
  if (command == kCommandPrevious || command == kCommandNext) {
    options |= appkit::kWorkspaceLaunchDroppingRepeats;
  } else if (command == kCommandTogglePlay) {
    options |= appkit::kWorkspaceLaunchCancellingRepeats;
  }
  // Whether the URL reached the player shows only in the next state file.
  appkit::Workspace::sharedWorkspace()->openURLs({*url}, std::nullopt, options, nullptr, nullptr);
}

}  // namespace widget
