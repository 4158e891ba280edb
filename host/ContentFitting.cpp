#include "host/ContentFitting.h"

#include "host/WidgetHost.h"
#include "platform/foundation/RunLoop.h"

namespace host {

ContentFitting::ContentFitting()
    : token_(foundation::RunLoop::addObserver([this] {
        // Cheap when nothing changed: no layout is pending and the height holds.
        if (host_) host_->fitToContent();
      })) {}

ContentFitting::~ContentFitting() {
  foundation::RunLoop::removeObserver(token_);
}

}  // namespace host
