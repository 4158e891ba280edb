/*
 * Turns a list of URLs into one request each and passes them, in order, to a replaceable opener,
 * which by default is the process's shared launcher. The option bits are decoded once a call, so
 * its URLs all carry the same activation and repeat policy.
 */
#include "platform/appkit/desktop/Workspace.h"

#include "platform/appkit/desktop/SchemeHandlerLauncher.h"

namespace appkit {

namespace {

// One launcher for the whole process: the order of opens is kept across every
// workspace, so they share its queue.
Workspace::Opener desktopOpener() {
  return [](const URLOpenRequest& request) {
    return SchemeHandlerLauncher::sharedLauncher().open(request);
  };
}

}  // namespace

std::shared_ptr<Workspace> Workspace::sharedWorkspace() {
  // The pointer is allocated and not freed, so no static destructor drops this reference at exit.
  static const auto* shared = new std::shared_ptr<Workspace>(std::make_shared<Workspace>());
  return *shared;
}

Workspace::Workspace() : opener_(desktopOpener()) {}

bool Workspace::openURLs(const std::vector<foundation::URL>& urls,
                         const std::optional<std::string>& bundleIdentifier,
                         WorkspaceLaunchOptions options, std::nullptr_t, std::nullptr_t) {
  const bool activates = (options & kWorkspaceLaunchWithoutActivation) == 0;
  // With both repeat bits set, cancelling wins over dropping.
  const RepeatedURL repeated = (options & kWorkspaceLaunchCancellingRepeats) ? RepeatedURL::Cancels
                               : (options & kWorkspaceLaunchDroppingRepeats) ? RepeatedURL::Dropped
                                                                             : RepeatedURL::Queued;
  bool all = true;
  for (const auto& url : urls) {
    // The opener stands left of the &&, so it runs even once `all` is false; the other way round,
    // the first failure would skip the remaining URLs. An empty list gives true.
    all = opener_(URLOpenRequest{url, bundleIdentifier, activates, repeated}) && all;
  }
  return all;
}

void Workspace::setOpener(Opener opener) {
  opener_ = opener ? std::move(opener) : desktopOpener();
}

}  // namespace appkit
