/*
 * Puts an opener on the shared workspace that passes each URL request to the shared launcher and
 * returns its answer, printing one hint after the first failure.
 */
#include "host/MissingHandlerNotice.h"

#include <ostream>

#include "platform/appkit/desktop/SchemeHandlerLauncher.h"
#include "platform/appkit/desktop/Workspace.h"

namespace host {

MissingHandlerNotice::MissingHandlerNotice(std::ostream& err) : err_(err) {
  appkit::Workspace::sharedWorkspace()->setOpener([this](const appkit::URLOpenRequest& request) {
    const bool sent = appkit::SchemeHandlerLauncher::sharedLauncher().open(request);
    if (!sent && !told_) {
      told_ = true;
      err_ << "vesk-today: nothing handles vesk:// URLs, so the buttons reach no player; install "
              "vesk-player and run `xdg-mime default vesk-player.desktop x-scheme-handler/vesk` "
              "(or vesk-mpris.desktop for your MPRIS player)"
           << std::endl;
    }
    return sent;
  });
}

// The installed opener captured this object, so it is replaced with an empty one before err_ and
// told_ go away.
MissingHandlerNotice::~MissingHandlerNotice() {
  appkit::Workspace::sharedWorkspace()->setOpener({});
}

}  // namespace host
