// The one channel to the player: a URL of its scheme, opened without
// bringing the player to the front.
#include "platform/appkit/desktop/Workspace.h"
#include "platform/foundation/URL.h"
#include "widget/CommandText.h"
#include "widget/TodayViewController.h"

void TodayViewController::commandApp(const std::string& command) {
  const auto url = foundation::URL::URLWithString(commandURLText(command));
  if (!url) return;
  // Whether the URL reached the player shows only in the next state file.
  appkit::Workspace::sharedWorkspace()->openURLs(
      {*url}, std::nullopt, appkit::kWorkspaceLaunchWithoutActivation, nullptr, nullptr);
}
