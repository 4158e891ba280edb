// The widget worked from the keyboard through its window: Tab's order, the
// keys that press the buttons and move the slider, and the media keys.
#include <gtest/gtest.h>

#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

using Key = appkit::KeyEvent::Key;

// Each test starts at 0.5 s with a paused track on display and nothing focused. Playing is false,
// so play is shown and pause is not, and the ratio of 0.5 is where the slider's steps begin.
class KeyboardTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    writeState(R"({"title": "Song", "artist": "Band", "playing": false, "ratio": 0.5,
                   "elapsed": "1:00", "remaining": "-1:00"})");
    load();
    advanceTo(0.5);
    layOut();
  }
  // As the surface hands a key over: one delivery, after which the window
  // lays out and draws.
  bool press(Key key) {
    bool handled = false;
    // The result comes back through a captured local, so the delivery has to run the block before
    // it returns.
    foundation::RunLoop::deliver([&] { handled = window->sendKeyEvent({key, false}); });
    return handled;
  }
  std::shared_ptr<appkit::Control> focused() const { return window->firstResponder(); }
};

TEST_F(KeyboardTest, TabGoesOverTheShownButtonsAndTheSliderBothWays) {
  const auto& c = controller->views();
  // Pause is left out because the track is paused: Tab passes over a button that is not shown.
  const std::vector<std::shared_ptr<appkit::Control>> order = {c.prevButton, c.playButton,
                                                               c.nextButton, c.seekSlider};
  EXPECT_EQ(focused(), nullptr);
  // The second round proves that Tab wraps from the slider to the first button.
  for (int round = 0; round < 2; ++round) {
    for (const auto& expected : order) {
      EXPECT_TRUE(press(Key::Tab));
      EXPECT_EQ(focused(), expected);
    }
  }
  // Two full rounds left the focus on the slider, the last in the order, so the way back starts
  // one before it.
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    press(Key::Backtab);
    EXPECT_EQ(focused(), *it);
  }
  press(Key::Backtab);
  EXPECT_EQ(focused(), c.seekSlider) << "Shift+Tab from the first goes round to the last";
}

TEST_F(KeyboardTest, SpaceAndReturnPressTheFocusedButtonAsAClickDoes) {
  press(Key::Tab);
  press(Key::Space);  // previous
  press(Key::Tab);
  press(Key::Return);  // play
  // The toggle has handed the focus to the pause button, and Tab goes on from there to next.
  press(Key::Tab);
  press(Key::Space);  // next
  EXPECT_EQ(openedURLs(),
            (std::vector<std::string>{"vesk://previous", "vesk://togglePlay", "vesk://next"}));
  EXPECT_TRUE(showsPauseButton()) << "the toggle swapped the buttons, as a click does";
  // Of the three presses only the toggle holds a field back; previous and next add none.
  EXPECT_EQ(controller->holdBack().ignoredFields(), std::vector<std::string>{"playing"});
}

TEST_F(KeyboardTest, TheFocusStaysOnTheShownOneWhenPlayAndPauseSwap) {
  press(Key::Tab);
  press(Key::Tab);
  ASSERT_EQ(focused(), controller->views().playButton);
  press(Key::Space);
  EXPECT_EQ(focused(), controller->views().pauseButton);
  press(Key::Space);
  EXPECT_EQ(focused(), controller->views().playButton);
  press(Key::Tab);
  EXPECT_EQ(focused(), controller->views().nextButton);

  // The player's own change swaps them as well.
  press(Key::Backtab);
  // While the presses hold "playing" back, a poll would ignore the new state and swap nothing.
  // They came at 0.5 and the hold-back lasts 2 s, so by 3.0 it has run out, and the poll at 3.5
  // takes the change.
  advanceTo(3.0);  // past the hold-back of the presses
  writeState(R"({"title": "Song", "playing": true})");
  advanceTo(3.5);
  EXPECT_EQ(focused(), controller->views().pauseButton);
}

TEST_F(KeyboardTest, AFocusedSliderGoingAwayTakesTheFocusWithIt) {
  for (int i = 0; i < 4; ++i) press(Key::Tab);
  ASSERT_EQ(focused(), controller->views().seekSlider);
  writeState("{}");  // idle: the buttons rise into the slider's row
  advanceTo(1.0);
  layOut();
  ASSERT_TRUE(showsIdleLayout());
  EXPECT_EQ(focused(), nullptr) << "no control took the slider's place";
  press(Key::Tab);
  EXPECT_EQ(focused(), controller->views().prevButton);
}

TEST_F(KeyboardTest, TheArrowsPagesAndEndsMoveTheFocusedSliderAndEachSendsASeek) {
  for (int i = 0; i < 4; ++i) press(Key::Tab);
  ASSERT_EQ(focused(), controller->views().seekSlider);
  // Each step starts from the value the last one left: arrows move it by 0.01, pages by 0.1, and
  // Home and End go to the limits. From 0.5, Right gives 0.51, Up 0.52, Left 0.51 and Down 0.50. A
  // null URL marks a key that is still handled but finds the slider at its limit.
  const struct {
    Key key;
    const char* url;
  } steps[] = {
      {Key::Right, "vesk://seek?0.510000"},  {Key::Up, "vesk://seek?0.520000"},
      {Key::Left, "vesk://seek?0.510000"},   {Key::Down, "vesk://seek?0.500000"},
      {Key::PageUp, "vesk://seek?0.600000"}, {Key::PageDown, "vesk://seek?0.500000"},
      {Key::End, "vesk://seek?1.000000"},    {Key::Right, nullptr},  // at the end already
      {Key::Home, "vesk://seek?0.000000"},   {Key::PageDown, nullptr},
  };
  for (const auto& step : steps) {
    // Without this the list would also hold the earlier steps' seeks, and the comparison with a
    // single URL would fail.
    opened.clear();
    EXPECT_TRUE(press(step.key));
    if (step.url) {
      EXPECT_EQ(openedURLs(), std::vector<std::string>{step.url});
    } else {
      EXPECT_TRUE(opened.empty()) << "no change of value, nothing sent";
    }
  }
  // Eight seeks went out, yet each field is listed once. The two times are held along with the
  // ratio because the labels follow the knob.
  EXPECT_EQ(controller->holdBack().ignoredFields(),
            (std::vector<std::string>{"ratio", "elapsed", "remaining"}));
}

TEST_F(KeyboardTest, TheMediaKeysWorkTheShownButtonsWithoutTheFocus) {
  ASSERT_EQ(focused(), nullptr);
  EXPECT_TRUE(press(Key::MediaNext));
  EXPECT_TRUE(press(Key::MediaPrevious));
  EXPECT_FALSE(press(Key::MediaPause)) << "pause is not shown: nothing to pause";
  EXPECT_TRUE(press(Key::MediaPlay));  // play shown: it plays
  EXPECT_TRUE(showsPauseButton());
  EXPECT_TRUE(press(Key::MediaPause));
  // Play is shown again after the pause, so this key presses play.
  EXPECT_TRUE(press(Key::MediaPlayPause));
  // Six media keys give five URLs: the refused pause sent nothing.
  EXPECT_EQ(openedURLs(),
            (std::vector<std::string>{"vesk://next", "vesk://previous", "vesk://togglePlay",
                                      "vesk://togglePlay", "vesk://togglePlay"}));
  EXPECT_EQ(focused(), nullptr) << "a media key moves no focus";
  EXPECT_FALSE(press(Key::Space)) << "with nothing focused, Space does nothing";
  EXPECT_EQ(opened.size(), 5u);
}

}  // namespace
}  // namespace widget_test
