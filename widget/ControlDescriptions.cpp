// What the keyboard, screen readers and tooltips need to know of the views.
#include <string_view>

#include "platform/appkit/drawing/DisplayText.h"
#include "widget/TodayViewController.h"

using Key = appkit::KeyEvent::Key;

void TodayViewController::describeControls() {
  // Tab's order: the buttons from left to right, then the slider above them.
  // Only one of play and pause is shown at a time; the hidden one is passed.
  prevButton->setNextKeyView(playButton);
  playButton->setNextKeyView(pauseButton);
  pauseButton->setNextKeyView(nextButton);
  nextButton->setNextKeyView(seekSlider);

  // Most keyboards' one play key sends "play" on this desktop, which every
  // player takes as play or pause; only the shown button of the two acts.
  prevButton->setKeyEquivalents({Key::MediaPrevious});
  playButton->setKeyEquivalents({Key::MediaPlay, Key::MediaPlayPause});
  pauseButton->setKeyEquivalents({Key::MediaPlay, Key::MediaPause, Key::MediaPlayPause});
  nextButton->setKeyEquivalents({Key::MediaNext});

  prevButton->setAccessibilityLabel("Previous track");
  playButton->setAccessibilityLabel("Play");
  pauseButton->setAccessibilityLabel("Pause");
  nextButton->setAccessibilityLabel("Next track");
  seekSlider->setAccessibilityLabel("Seek position");
  seekSlider->setAccessibilityValueDescriptionProvider([this] { return knobTime().words; });
  // Its value reads in seconds of the track where the length is known.
  seekSlider->setAccessibilityValueSpanProvider([this]() -> std::optional<double> {
    const auto length = knobTime().lengthSeconds;
    if (!length || *length <= 0) return std::nullopt;
    return static_cast<double>(*length);
  });
  // A screen reader names the window by what plays, and says it anew when
  // that changes.
  view()->setAccessibilityWindowNameProvider([this] { return nowPlaying(); });

  // The controller outlives its views (its timers hold it), so the views
  // may ask it back without holding it.
  for (const auto& label : {titleLabel, artistLabel, albumLabel}) {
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
          shown->attributedStringValue()->size().width > clippedLabelHolder->frame().width();
      return clipped ? value : std::string();
    });
  }
}

KnobTime TodayViewController::knobTime() const {
  const double span = seekSlider->maxValue() - seekSlider->minValue();
  const double fraction =
      span > 0.0 ? (seekSlider->doubleValue() - seekSlider->minValue()) / span : 0.0;
  // The labels show the player's own times, held back or not: the track's
  // length is theirs. Read here, never written.
  const auto shown = [](const appkit::TextField& label) {
    std::string text = label.stringValue();
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
  };
  return knobTimeAt(fraction, shown(*elapsedLabel), shown(*remainingLabel));
}

std::string TodayViewController::nowPlaying() const {
  const std::string title = appkit::readableText(lineValue(*titleLabel));
  const std::string artist = appkit::readableText(lineValue(*artistLabel));
  if (title.empty() || artist.empty()) return title + artist;
  return title + " by " + artist;
}

std::string TodayViewController::lineValue(const appkit::TextField& label) const {
  std::string text = label.stringValue();
  const std::optional<std::string>& remembered = &label == titleLabel.get()    ? currentTitle
                                                 : &label == artistLabel.get() ? currentArtist
                                                                               : currentAlbum;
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
