#include "widget/views/CustomTextField.h"

#include "platform/appkit/drawing/GraphicsContext.h"

namespace widget::views {

void CustomTextField::drawRect(const appkit::Rect& dirtyRect) {
  // Left off afterwards; the renderer confines it to this view's drawing.
  if (auto* context = appkit::GraphicsContext::currentContext()) {
    context->setAllowsFontSmoothing(false);
  }
  appkit::TextField::drawRect(dirtyRect);
}

}  // namespace widget::views
