#include "host/WidgetHost.h"

#include <cmath>
#include <stdexcept>

#include "platform/notification_center/ExtensionLoader.h"

namespace host {

WidgetHost::WidgetHost(const std::string& manifestPath, std::shared_ptr<appkit::Window> window,
                       double width)
    : window_(std::move(window)) {
  controller_ = notification_center::loadExtension(manifestPath);
  widget_ = dynamic_cast<notification_center::WidgetProviding*>(controller_.get());
  rootView_ = controller_->view();  // loads it, then viewDidLoad
  margins_ = widget_->widgetMarginInsetsForProposedMarginInsets(kProposedMarginInsets);
  // A widget cannot push its content out of the window.
  for (double* inset : {&margins_.top, &margins_.left, &margins_.bottom, &margins_.right}) {
    if (!std::isfinite(*inset) || *inset < 0.0) *inset = 0.0;
  }
  background_ = std::make_shared<appkit::View>();
  background_->addSubview(rootView_);
  window_->setContentView(background_);
  window_->setFrame(appkit::Rect(window_->frame().x(), window_->frame().y(), width, 0.0));
  fitToContent();
}

WidgetHost::~WidgetHost() = default;

bool WidgetHost::fitToContent() {
  const appkit::Rect frame = window_->frame();
  const double contentWidth = std::max(0.0, frame.width() - margins_.left - margins_.right);
  const double height = std::ceil(rootView_->fittingSize().height) + margins_.top + margins_.bottom;
  const bool changed = height != frame.height();
  if (changed) window_->setFrame(appkit::Rect(frame.x(), frame.y(), frame.width(), height));
  rootView_->setFrame(appkit::Rect(margins_.left, margins_.top, contentWidth,
                                   height - margins_.top - margins_.bottom));
  background_->layoutSubtreeIfNeeded();
  return changed;
}

void WidgetHost::widgetDidAppear() {
  if (visible_) return;
  visible_ = true;
  ++updateRequests_;
  widget_->widgetPerformUpdateWithCompletionHandler(
      [this](notification_center::UpdateResult result) { lastUpdateResult_ = result; });
  fitToContent();
}

}  // namespace host
