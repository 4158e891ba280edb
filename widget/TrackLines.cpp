#include "widget/TrackLines.h"

#include <string_view>

#include "platform/appkit/desktop/Screen.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/AttributedString.h"
#include "platform/appkit/drawing/DisplayText.h"
#include "platform/quartz/BasicAnimation.h"
#include "platform/quartz/Transform3D.h"
#include "widget/MarqueePace.h"

namespace widget {

namespace {
const std::string kTransformKey = "transform";
}  // namespace

void TrackLines::apply(const Values& values, bool animate) {
  struct TrackLine {
    const std::optional<std::string>& value;
    const std::shared_ptr<appkit::TextField>& label;
    const std::shared_ptr<appkit::LayoutConstraint>& positionConstraint;
    std::optional<std::string>& remembered;
  };
  for (const TrackLine& line :
       {TrackLine{values.artist, views_.artistLabel, views_.artistPositionConstraint,
                  currentArtist_},
        TrackLine{values.album, views_.albumLabel, views_.albumPositionConstraint, currentAlbum_},
        TrackLine{values.title, views_.titleLabel, views_.titlePositionConstraint,
                  currentTitle_}}) {
    // Compared with what was last handed to scrolling, never with the label's
    // text, which a pass doubles. An unchanged line is not touched at all.
    const bool changed = !line.remembered || !line.value || *line.remembered != *line.value;
    if (!changed) continue;
    line.label->setStringValue(line.value.value_or(""));
    line.positionConstraint->setConstant(0.0);
    stopScrolling(line.label);
    if (animate) {
      line.remembered = line.value;
      scrollField(line.label);
    }
  }
}

void TrackLines::stopScrolling(const std::shared_ptr<appkit::TextField>& label) const {
  if (const auto layer = label->layer()) layer->removeAnimationForKey(kTransformKey);
}

void TrackLines::scrollField(const std::shared_ptr<appkit::TextField>& label) const {
  // Frames read below must be current.
  if (const auto holder = label->superview()) holder->layoutSubtreeIfNeeded();
  const double textWidth = label->attributedStringValue()->size().width;
  const double holderWidth = views_.clippedLabelHolder->frame().width();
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

void TrackLines::startScrolling() const {
  views_.artistLabel->setStringValue(currentArtist_.value_or(""));
  views_.albumLabel->setStringValue(currentAlbum_.value_or(""));
  views_.titleLabel->setStringValue(currentTitle_.value_or(""));
  scrollField(views_.titleLabel);
  scrollField(views_.artistLabel);
  scrollField(views_.albumLabel);
}

void TrackLines::setupRasterizationScale() const {
  // In no window, or on no screen, there is no factor to read: a factor of 0
  // would blank the labels, so they stay as they are until the next call.
  const auto window = views_.titleLabel->window();
  const auto screen = window ? window->screen() : nullptr;
  if (!screen) return;
  const double scale = screen->backingScaleFactor();
  if (!(scale > 0.0)) return;
  for (const auto& label : {views_.titleLabel, views_.artistLabel, views_.albumLabel}) {
    label->layer()->setRasterizationScale(scale);
  }
}

void TrackLines::describeLabels() const {
  // These lines live as long as their labels (the controller holds both, and
  // its timers hold it), so the labels may ask them back without holding them.
  for (const auto& label : {views_.titleLabel, views_.artistLabel, views_.albumLabel}) {
    const std::weak_ptr<appkit::TextField> weakLabel = label;
    label->setAccessibilityLabelProvider([this, weakLabel] {
      const auto shown = weakLabel.lock();
      return shown ? lineValue(*shown) : std::string();
    });
    label->setToolTipProvider([this, weakLabel] {
      const auto shown = weakLabel.lock();
      if (!shown) return std::string();
      const std::string value = lineValue(*shown);
      // Shown twice, it is a line the marquee found too wide; else measured.
      const bool clipped =
          value != shown->stringValue() ||
          shown->attributedStringValue()->size().width > views_.clippedLabelHolder->frame().width();
      return clipped ? value : std::string();
    });
  }
}

std::string TrackLines::nowPlaying() const {
  const std::string title = appkit::readableText(lineValue(*views_.titleLabel));
  const std::string artist = appkit::readableText(lineValue(*views_.artistLabel));
  if (title.empty() || artist.empty()) return title + artist;
  return title + " by " + artist;
}

std::string TrackLines::lineValue(const appkit::TextField& label) const {
  std::string text = label.stringValue();
  const std::optional<std::string>& remembered = &label == views_.titleLabel.get() ? currentTitle_
                                                 : &label == views_.artistLabel.get()
                                                     ? currentArtist_
                                                     : currentAlbum_;
  // The marquee appends a space and the value again. Compared in place: a
  // screen reader asks after every frame, and a title may be a megabyte.
  if (remembered && !remembered->empty()) {
    const std::string_view shown = text;
    const std::string_view value = *remembered;
    if (shown.size() == 2 * value.size() + 1 && shown.substr(0, value.size()) == value &&
        shown[value.size()] == ' ' && shown.substr(value.size() + 1) == value) {
      return *remembered;
    }
  }
  return text;
}

}  // namespace widget
