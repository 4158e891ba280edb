#pragma once

#include <functional>

#include "platform/notification_center/EdgeInsets.h"
#include "platform/notification_center/UpdateResult.h"

namespace notification_center {

// What the host asks of a widget's principal controller.
class WidgetProviding {
 public:
  virtual ~WidgetProviding() = default;

  // The host wants the content refreshed; the widget calls the handler once.
  virtual void widgetPerformUpdateWithCompletionHandler(
      std::function<void(UpdateResult)> completionHandler) = 0;
  // The margins the widget wants around its content, given the host's proposal.
  virtual EdgeInsets widgetMarginInsetsForProposedMarginInsets(EdgeInsets defaultMarginInsets) = 0;
};

}  // namespace notification_center
