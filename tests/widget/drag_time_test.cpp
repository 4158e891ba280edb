// The time labels follow a dragged knob, reckoned from the track's length as
// the player last wrote it, and hold until the player's own times come.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/widget/WidgetFixture.h"
#include "widget/TrackTime.h"

namespace widget_test {
namespace {

using appkit::Event;

TEST(TrackTimeTest, TimesAtAPlaceAlongTheTrackKeepTheFormsThePlayerWrote) {
  const struct {
    double fraction;
    const char* elapsed;
    const char* remaining;
    const char* shownElapsed;  // null: cannot be read, nothing shown
    const char* shownRemaining;
  } cases[] = {
      {0.5, "1:00", "-3:00", "2:00", "-2:00"},
      {0.0, "1:00", "-3:00", "0:00", "-4:00"},
      {1.0, "1:00", "-3:00", "4:00", "-0:00"},
      {0.25, "0:10", "3:50", "1:00", "3:00"},  // a remaining time written without its sign
      {0.5, "0:59:00", "-1:01:00", "1:00:00", "-1:00:00"},
      {0.1, "12:00", "-1:48:00", "12:00", "-1:48:00"},  // two hours long
      {0.9, "59:30", "-0:30", "54:00", "-6:00"},
      {0.75, "1:00:00", "-1:00:00", "1:30:00", "-0:30:00"},
      {0.5, "", "-3:00", nullptr, nullptr},
      {0.5, "1:0", "-3:00", nullptr, nullptr},
      {0.5, "1:60", "-3:00", nullptr, nullptr},
      {0.5, "-1:00", "-3:00", nullptr, nullptr},  // no sign on the elapsed time
      {0.5, "1:00", "--3:00", nullptr, nullptr},
      {0.5, "1:00 ", "-3:00", nullptr, nullptr},
      {0.5, "1:00:00:00", "-3:00", nullptr, nullptr},
      {0.5, "live", "", nullptr, nullptr},
      {0.5, "1.00", "-3.00", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto times = trackTimesAt(c.fraction, c.elapsed, c.remaining);
    const std::string label = std::string(c.elapsed) + " " + c.remaining;
    if (!c.shownElapsed) {
      EXPECT_FALSE(times) << label;
      continue;
    }
    ASSERT_TRUE(times) << label;
    EXPECT_EQ(times->elapsed, c.shownElapsed) << label;
    EXPECT_EQ(times->remaining, c.shownRemaining) << label;
  }
}

class DragTimeTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    writeState(R"({"title": "Song", "playing": true, "ratio": 0.25,
                   "elapsed": "1:00", "remaining": "-3:00"})");
    load();
    advanceTo(0.5);
    layOut();
  }
  appkit::Point at(double fraction) const {
    const appkit::Rect frame = frameInRoot(*controller->seekSlider);
    return {frame.minX() + fraction * frame.width(), frame.midY()};
  }
  std::string elapsed() const { return controller->elapsedLabel->stringValue(); }
  std::string remaining() const { return controller->remainingLabel->stringValue(); }
  // What the labels should show for the slider as it stands, on a 4:00 track.
  std::pair<std::string, std::string> expectedAtKnob() const {
    const long long at = std::llround(controller->seekSlider->doubleValue() * 240);
    char e[48], r[48];
    std::snprintf(e, sizeof e, "%lld:%02lld", at / 60, at % 60);
    std::snprintf(r, sizeof r, "-%lld:%02lld", (240 - at) / 60, (240 - at) % 60);
    return {e, r};
  }
};

TEST_F(DragTimeTest, TheLabelsFollowTheKnobAndHoldUntilThePlayersTimesArrive) {
  ASSERT_EQ(elapsed(), "1:00");
  std::vector<std::string> sent;
  window->sendEvent({Event::Type::MouseDown, at(0.3), 0.5});
  for (const double fraction : {0.4, 0.5, 0.7}) {
    window->sendEvent({Event::Type::MouseDragged, at(fraction), 0.5});
    EXPECT_EQ((std::pair{elapsed(), remaining()}), expectedAtKnob());
    // The track plays on meanwhile: its length is read from what comes.
    writeState(R"({"title": "Song", "playing": true, "ratio": 0.26,
                   "elapsed": "1:03", "remaining": "-2:57"})");
  }
  advanceTo(1.0);  // a poll inside the hold-back changes nothing
  EXPECT_EQ((std::pair{elapsed(), remaining()}), expectedAtKnob());
  window->sendEvent({Event::Type::MouseUp, at(0.7), 1.0});
  EXPECT_NE(elapsed(), "1:00");

  // Nothing sent changed: each drag step's URL is the slider's value.
  for (const auto& url : openedURLs()) EXPECT_EQ(url.rfind("vesk://seek?", 0), 0u) << url;
  char last[64];
  std::snprintf(last, sizeof last, "vesk://seek?%f",
                static_cast<double>(controller->seekSlider->floatValue()));
  EXPECT_EQ(openedURLs().back(), last);

  const std::string held = elapsed();
  advanceTo(2.0);
  EXPECT_EQ(elapsed(), held) << "the hold-back keeps the knob's time";
  writeState(R"({"title": "Song", "playing": true, "ratio": 0.7,
                 "elapsed": "2:48", "remaining": "-1:12"})");
  advanceTo(3.0);  // the window ended 2 s after the last movement
  EXPECT_EQ(elapsed(), "2:48");
  EXPECT_EQ(remaining(), "-1:12");
}

TEST_F(DragTimeTest, TimesThatCannotBeReadLeaveTheLabelsAsTheyAre) {
  double place = 0.2;
  for (const char* state : {R"({"title": "Song", "elapsed": "live", "remaining": "-3:00"})",
                            R"({"title": "Song", "elapsed": "1:00"})",
                            R"({"title": "Song", "elapsed": 60, "remaining": "-3:00"})"}) {
    writeState(state);
    advanceTo(clock->monotonicNow() + 3.0);  // read and shown, with no hold-back
    const std::pair before{elapsed(), remaining()};
    place += 0.2;  // somewhere new each time, so the value changes
    window->sendEvent({Event::Type::MouseDown, at(place), 0});
    window->sendEvent({Event::Type::MouseUp, at(place), 0});
    EXPECT_EQ((std::pair{elapsed(), remaining()}), before) << state;
    EXPECT_FALSE(opened.empty()) << "the seek still goes out";
    opened.clear();
  }
}

}  // namespace
}  // namespace widget_test
