// The actions of the four buttons and the seek slider.
#include "widget/CommandText.h"
#include "widget/TodayViewController.h"
#include "widget/TrackTime.h"

void TodayViewController::sliderSeek(const Sender& sender) {
  // The sender's value, not seekSlider's; none reads as zero.
  const float value = sender ? sender->floatValue() : 0.0f;
  commandApp(seekCommandText(value));
  holdBack.holdBack({protocol::kRatioKey, protocol::kElapsedKey, protocol::kRemainingKey});
  showTimesUnderKnob(sender);
}

void TodayViewController::showTimesUnderKnob(const Sender& sender) {
  // The hold-back keeps these until the player's own times come; with times
  // that cannot be read the labels keep what they show.
  const auto slider = std::dynamic_pointer_cast<appkit::Slider>(sender);
  if (!slider || !writtenElapsed || !writtenRemaining) return;
  const double span = slider->maxValue() - slider->minValue();
  if (!(span > 0.0)) return;
  const double fraction = (slider->doubleValue() - slider->minValue()) / span;
  if (const auto times = trackTimesAt(fraction, *writtenElapsed, *writtenRemaining)) {
    elapsedLabel->setStringValue(times->elapsed);
    remainingLabel->setStringValue(times->remaining);
  }
}

void TodayViewController::prev(const Sender&) {
  commandApp(std::string(kCommandPrevious));
}

void TodayViewController::togglePlay(const Sender&) {
  // With no track shown there is nothing to swap and nothing to hold back.
  if (titleLabel->attributedStringValue()->length() != 0) {
    holdBack.holdBack({protocol::kPlayingKey});
    setPlaying(!_playing);
  }
  commandApp(std::string(kCommandTogglePlay));
}

void TodayViewController::next(const Sender&) {
  commandApp(std::string(kCommandNext));
}
