#include "host/TodayBackgroundView.h"

#include "platform/appkit/GraphicsContext.h"

namespace host {

void TodayBackgroundView::drawRect(const appkit::Rect&) {
  auto* context = appkit::GraphicsContext::currentContext();
  if (!context) return;
  // Dark enough for the widget's light text, translucent as the panel is.
  context->setFillColor(appkit::Color::colorWithDeviceWhite(24.0f / 255.0f, 0.88f));
  context->fillRect(bounds());
}

}  // namespace host
