// A track label too wide for its holder shows its value twice and slides
// left once, until the second copy stands where the first began.
#include "platform/appkit/desktop/Screen.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/AttributedString.h"
#include "platform/quartz/BasicAnimation.h"
#include "platform/quartz/Transform3D.h"
#include "widget/MarqueePace.h"
#include "widget/TodayViewController.h"

namespace widget {

namespace {
const std::string kTransformKey = "transform";
}  // namespace

void TodayViewController::stopScrolling(const std::shared_ptr<appkit::TextField>& label) {
  if (const auto layer = label->layer()) layer->removeAnimationForKey(kTransformKey);
}

void TodayViewController::scrollField(const std::shared_ptr<appkit::TextField>& label) {
  // Frames read below must be current.
  if (const auto holder = label->superview()) holder->layoutSubtreeIfNeeded();
  const double textWidth = label->attributedStringValue()->size().width;
  const double holderWidth = clippedLabelHolder->frame().width();
  if (holderWidth >= textWidth) return;

  // The appended characters take the label's font and colour from the text
  // before them. The pass covers the value and the space, measured as one.
  const auto doubled = label->attributedStringValue()->mutableCopy();
  const QString value = doubled->characters();
  doubled->mutableString().appendString(" ");
  const double passDistance = doubled->size().width;
  doubled->mutableString().appendCharacters(value);
  label->setAttributedStringValue(doubled);

  // One pass, at a constant speed, after which the layer shows its own
  // (identity) transform: the same picture as before the pass.
  auto pass = quartz::BasicAnimation::animationWithKeyPath(kTransformKey);
  pass->setFromValue(quartz::Transform3D::identity());
  pass->setToValue(quartz::translate(quartz::Transform3D::identity(), -passDistance, 0, 0));
  pass->setDuration(passDistance / kMarqueeSpeed);
  label->layer()->addAnimation(pass, kTransformKey);
}

void TodayViewController::setupRasterizationScale(foundation::Timer*) {
  // In no window, or on no screen, there is no factor to read: a factor of 0
  // would blank the labels, so they stay as they are until the next call.
  const auto window = titleLabel->window();
  const auto screen = window ? window->screen() : nullptr;
  if (!screen) return;
  const double scale = screen->backingScaleFactor();
  if (!(scale > 0.0)) return;
  for (const auto& label : {titleLabel, artistLabel, albumLabel}) {
    label->layer()->setRasterizationScale(scale);
  }
}

void TodayViewController::startScrolling(foundation::Timer*) {
  artistLabel->setStringValue(currentArtist.value_or(""));
  albumLabel->setStringValue(currentAlbum.value_or(""));
  titleLabel->setStringValue(currentTitle.value_or(""));
  scrollField(titleLabel);
  scrollField(artistLabel);
  scrollField(albumLabel);
}

}  // namespace widget
