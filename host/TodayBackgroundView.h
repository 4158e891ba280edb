#pragma once

#include "platform/appkit/View.h"

namespace host {

// The Today view's dark translucent panel that the widget is shown on; the
// window's content view.
class TodayBackgroundView : public appkit::View {
 public:
  void drawRect(const appkit::Rect& dirtyRect) override;
};

}  // namespace host
