// A seek changes nothing on screen but the knob: during a drag, by keys and
// after, the time labels keep their text until the first poll after the
// hold-back window brings the player's own times.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/appkit/KeyEvent.h"
#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

using appkit::Event;

class SeekTimeLabelsTest : public WidgetFixture {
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
    const appkit::Rect frame = frameInRoot(*controller->views().seekSlider);
    return {frame.minX() + fraction * frame.width(), frame.midY()};
  }
  std::pair<std::string, std::string> labels() const {
    return {controller->views().elapsedLabel->stringValue(),
            controller->views().remainingLabel->stringValue()};
  }
  // The player plays on meanwhile and writes its times every second.
  void playerWrites(const char* elapsed, const char* remaining) {
    char state[160];
    std::snprintf(state, sizeof state,
                  R"({"title": "Song", "playing": true, "ratio": 0.7, "elapsed": "%s",
                      "remaining": "%s"})",
                  elapsed, remaining);
    writeState(state);
  }
};

TEST_F(SeekTimeLabelsTest, ADragLeavesTheLabelsUntilTheFirstPollAfterTheWindow) {
  const auto before = labels();
  ASSERT_EQ(before, (std::pair<std::string, std::string>{"1:00", "-3:00"}));
  window->sendEvent({Event::Type::MouseDown, at(0.3), 0.5});
  for (const double fraction : {0.4, 0.5, 0.7}) {
    window->sendEvent({Event::Type::MouseDragged, at(fraction), 0.5});
    EXPECT_EQ(labels(), before) << fraction;
    playerWrites("1:03", "-2:57");
  }
  advanceTo(1.0);  // a poll inside the hold-back changes nothing
  EXPECT_EQ(labels(), before);
  window->sendEvent({Event::Type::MouseUp, at(0.7), 1.0});
  EXPECT_EQ(labels(), before);
  EXPECT_GT(controller->views().seekSlider->doubleValue(), 0.6)
      << "the knob stands where it was let go";

  // Each drag step's URL is the slider's value.
  for (const auto& url : openedURLs()) EXPECT_EQ(url.rfind("vesk://seek?", 0), 0u) << url;
  char last[64];
  std::snprintf(last, sizeof last, "vesk://seek?%f",
                static_cast<double>(controller->views().seekSlider->floatValue()));
  EXPECT_EQ(openedURLs().back(), last);

  playerWrites("2:48", "-1:12");
  advanceTo(2.5);  // the window ends 2 s after the last movement, at 2.5
  EXPECT_EQ(labels(), (std::pair<std::string, std::string>{"2:48", "-1:12"}));
}

TEST_F(SeekTimeLabelsTest, KeysMoveTheKnobAndLeaveTheLabels) {
  using Key = appkit::KeyEvent::Key;
  ASSERT_TRUE(window->makeFirstResponder(controller->views().seekSlider));
  const auto before = labels();
  const double start = controller->views().seekSlider->doubleValue();
  for (const auto key : {Key::Right, Key::PageUp, Key::End}) {
    foundation::RunLoop::deliver([&] { window->sendKeyEvent({key, false}); });
    EXPECT_EQ(labels(), before);
  }
  EXPECT_GT(controller->views().seekSlider->doubleValue(), start);
  EXPECT_EQ(opened.size(), 3u);
  playerWrites("3:59", "-0:01");
  advanceTo(2.0);
  EXPECT_EQ(labels(), before) << "held back until 2 s after the last key";
  advanceTo(2.5);
  EXPECT_EQ(labels(), (std::pair<std::string, std::string>{"3:59", "-0:01"}));
}

}  // namespace
}  // namespace widget_test
