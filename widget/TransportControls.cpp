// The actions of the four buttons and the seek slider.
#include "widget/CommandText.h"
#include "widget/TodayViewController.h"

void TodayViewController::sliderSeek(const Sender& sender) {
  // The sender's value, not seekSlider's; none reads as zero.
  const float value = sender ? sender->floatValue() : 0.0f;
  commandApp(seekCommandText(value));
  holdBack.holdBack({protocol::kRatioKey, protocol::kElapsedKey, protocol::kRemainingKey});
  // Nothing else changes on screen: the knob stands where the user put it,
  // and the time labels keep their text until the player's own times come.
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
