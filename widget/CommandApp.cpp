// The one channel to the player: a URL of its scheme, opened without
// bringing the player to the front.
#include "platform/appkit/desktop/Workspace.h"
#include "platform/foundation/URL.h"
#include "widget/CommandText.h"
#include "widget/TodayViewController.h"

void TodayViewController::commandApp(const std::string& command) {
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
