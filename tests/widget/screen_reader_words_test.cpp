// What the widget gives screen readers to say: the seek slider's place as a
// time of the track, and what plays as the window's name.
#include <gtest/gtest.h>

#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

using Key = appkit::KeyEvent::Key;

class ScreenReaderWordsTest : public WidgetFixture {
 protected:
  void show(const std::string& state) {
    writeState(state);
    if (!controller) load();
    advanceTo(clock->monotonicNow() + 0.5);
    layOut();
  }
  std::string sliderWords() const {
    return controller->views().seekSlider->accessibilityValueDescription();
  }
  std::string windowName() const { return root->accessibilityWindowName(); }
};

TEST_F(ScreenReaderWordsTest, TheSliderSaysWhereTheKnobStandsAsATimeOfTheTrack) {
  show(R"({"title": "Song", "playing": true, "ratio": 0.25,
           "elapsed": "1:00", "remaining": "-3:00"})");
  EXPECT_EQ(sliderWords(), "1:00 of 4:00");
  EXPECT_EQ(controller->views().seekSlider->accessibilityValueSpan(), 240.0);

  // Moved by the user, it says where the knob went, of the length the time
  // labels give; they keep their text meanwhile.
  window->makeFirstResponder(controller->views().seekSlider);
  window->sendKeyEvent({Key::End});
  EXPECT_EQ(sliderWords(), "4:00 of 4:00");
  writeState(R"({"title": "Song", "playing": true, "ratio": 0.26,
                 "elapsed": "1:04", "remaining": "-2:56"})");
  advanceTo(clock->monotonicNow() + 0.5);  // inside the hold-back
  window->sendKeyEvent({Key::Home});
  EXPECT_EQ(sliderWords(), "0:00 of 4:00");

  // A stream, as the bridge writes one: the player's elapsed time alone,
  // and the slider's own range.
  show(R"({"title": "Radio", "playing": true, "elapsed": "12:00", "remaining": ""})");
  advanceTo(clock->monotonicNow() + 3.0);
  EXPECT_EQ(sliderWords(), "12:00");
  EXPECT_EQ(controller->views().seekSlider->accessibilityValueSpan(), std::nullopt);
}

TEST_F(ScreenReaderWordsTest, TheWindowIsNamedByWhatPlaysEachLineCutAsItsTooltipIs) {
  show(R"({"title": "Morning Tram", "artist": "The Lantern Choir", "album": "City Lights"})");
  EXPECT_EQ(windowName(), "Morning Tram by The Lantern Choir");
  EXPECT_EQ(controller->nowPlaying(), windowName());

  advanceTo(clock->monotonicNow() + 1.0);  // a pass of the marquee changes nothing
  EXPECT_EQ(windowName(), "Morning Tram by The Lantern Choir");

  show(R"({"title": "Morning Tram"})");
  EXPECT_EQ(windowName(), "Morning Tram");
  show(R"({"artist": "The Lantern Choir"})");
  EXPECT_EQ(windowName(), "The Lantern Choir");
  show("{}");
  EXPECT_EQ(windowName(), "") << "the window goes by its title";

  show(R"({"title": ")" + std::string(100000, 'x') + R"(", "artist": "Band"})");
  EXPECT_EQ(windowName(), std::string(1000, 'x') + "\u2026 by Band");
}

}  // namespace
}  // namespace widget_test
