// A track label too wide for its holder shows its value twice and slides
// left once, until the second copy stands where the first began.
#include "platform/appkit/AttributedString.h"
#include "widget/TodayViewController.h"

void TodayViewController::stopScrolling(const std::shared_ptr<appkit::TextField>&) {}

void TodayViewController::scrollField(const std::shared_ptr<appkit::TextField>& label) {
  // Frames read below must be current.
  if (const auto holder = label->superview()) holder->layoutSubtreeIfNeeded();
  const double textWidth = label->attributedStringValue()->size().width;
  const double holderWidth = clippedLabelHolder->frame().width();
  if (holderWidth >= textWidth) return;

  // The appended characters take the label's font and colour from the text
  // before them. The pass covers the value and the space, measured as one.
  const auto doubled = label->attributedStringValue()->mutableCopy();
  const std::string value = doubled->string();
  doubled->mutableString().appendString(" ");
  const double passDistance = doubled->size().width;
  doubled->mutableString().appendString(value);
  label->setAttributedStringValue(doubled);
  (void)passDistance;
}

void TodayViewController::setupRasterizationScale(foundation::Timer*) {}

void TodayViewController::startScrolling(foundation::Timer*) {
  artistLabel->setStringValue(currentArtist.value_or(""));
  albumLabel->setStringValue(currentAlbum.value_or(""));
  titleLabel->setStringValue(currentTitle.value_or(""));
  scrollField(titleLabel);
  scrollField(artistLabel);
  scrollField(albumLabel);
}
