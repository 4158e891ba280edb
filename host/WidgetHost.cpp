#include "host/WidgetHost.h"

#include <cmath>
#include <stdexcept>

#include "platform/appkit/layout/LayoutConstraint.h"
#include "platform/notification_center/DesktopWidgetProviding.h"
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
  placeRootInsideMargins();
  window_->setContentView(background_);
  window_->setFrame(appkit::Rect(window_->frame().x(), window_->frame().y(), width, 0.0));
  fitToContent();
  // The window may be asked after the host has gone.
  const std::weak_ptr<notification_center::ViewController> controller = controller_;
  window_->setAccessibilityDescriptionProvider([controller] {
    const auto shown = controller.lock();
    auto* desktop = dynamic_cast<notification_center::DesktopWidgetProviding*>(shown.get());
    return desktop ? desktop->widgetAccessibilityDescription() : std::string();
  });
}

WidgetHost::~WidgetHost() {
  window_->setAccessibilityDescriptionProvider({});
}

std::vector<appkit::MenuItem> WidgetHost::widgetMenuItems() const {
  auto* desktop = dynamic_cast<notification_center::DesktopWidgetProviding*>(controller_.get());
  return desktop ? desktop->widgetMenuItems() : std::vector<appkit::MenuItem>();
}

// The root's place and width are the window's; its height is left to the
// content, so the widget's own layout pass (inside an animation group, when
// the widget runs one) answers how tall the window must be.
void WidgetHost::placeRootInsideMargins() {
  using appkit::LayoutAttribute;
  using appkit::LayoutConstraint;
  using appkit::LayoutRelation;
  rootView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  const auto pin = [&](LayoutAttribute first, LayoutAttribute second, double constant) {
    return LayoutConstraint::constraintWithItem(rootView_, first, LayoutRelation::Equal,
                                                background_, second, 1.0, constant);
  };
  background_->addConstraints(
      {pin(LayoutAttribute::Left, LayoutAttribute::Left, margins_.left),
       pin(LayoutAttribute::Top, LayoutAttribute::Top, margins_.top),
       pin(LayoutAttribute::Right, LayoutAttribute::Right, -margins_.right)});
  // Where the content leaves its height open, as small as it allows.
  auto shortest = LayoutConstraint::constraintWithItem(rootView_, LayoutAttribute::Height,
                                                       LayoutRelation::Equal, nullptr,
                                                       LayoutAttribute::NotAnAttribute, 1.0, 0.0);
  shortest->setPriority(kShortestContentPriority);
  background_->addConstraint(shortest);
}

bool WidgetHost::fitToContent() {
  if (background_->needsLayout()) background_->layoutSubtreeIfNeeded();
  const appkit::Rect frame = window_->frame();
  const double height = std::ceil(rootView_->frame().maxY() + margins_.bottom);
  if (height == frame.height()) return false;
  // On its way to a smaller height the content still shows its taller frame:
  // the window keeps its height until the move ends, then fits.
  if (height < frame.height() && rootView_->isAnimatingFrame()) return false;
  window_->setFrame(appkit::Rect(frame.x(), frame.y(), frame.width(), height));
  background_->layoutSubtreeIfNeeded();
  return true;
}

void WidgetHost::setWidth(double width) {
  const appkit::Rect frame = window_->frame();
  if (frame.width() == width) return;
  window_->setFrame(appkit::Rect(frame.x(), frame.y(), width, frame.height()));
  fitToContent();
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
