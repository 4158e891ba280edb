// The buttons and the slider, worked with the mouse through the window:
// what each sends to the player and what it does on screen.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

using appkit::Event;

// Each test starts at 0.5 s with a titled, paused track at ratio 0.1. An action taken then opens a
// hold-back window that ends at 2.5, two seconds later, which is where the times expected below
// come from.
class TransportControlsTest : public WidgetFixture {
 protected:
  // The order matters: the state is written before the poll at 0.5 reads it, and the layout comes
  // last so that at() and click() find the views in their final places.
  void SetUp() override {
    WidgetFixture::SetUp();
    writeState(R"({"title": "Song", "artist": "Band", "playing": false, "ratio": 0.1})");
    load();
    advanceTo(0.5);
    layOut();
  }
  // Gives a point at mid-height, the fraction of the width from the left edge, in the root view's
  // coordinates. A frame that starts at 20 and is 200 wide gives x = 70 for 0.25.
  appkit::Point at(const appkit::View& view, double fraction) const {
    const appkit::Rect frame = frameInRoot(view);
    return {frame.minX() + fraction * frame.width(), frame.midY()};
  }
};

TEST_F(TransportControlsTest, EachButtonSendsItsCommandWithoutActivatingThePlayer) {
  click(*controller->views().prevButton);
  click(*controller->views().playButton);
  click(*controller->views().pauseButton);  // shown now, where play was
  click(*controller->views().nextButton);
  EXPECT_EQ(openedURLs(), (std::vector<std::string>{"vesk://previous", "vesk://togglePlay",
                                                    "vesk://togglePlay", "vesk://next"}));
  // The requests name no application, so whichever program handles the scheme gets them, and it is
  // not brought to the front.
  for (const auto& request : opened) {
    EXPECT_FALSE(request.activates);
    EXPECT_EQ(request.bundleIdentifier, std::nullopt);
  }
  // Pressed again while the first still waits for its handler, a step adds
  // nothing and a toggle takes the first back.
  using appkit::RepeatedURL;
  // Stops the test here if a request is lacking, since the lines below index into the list.
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[0].repeated, RepeatedURL::Dropped);
  EXPECT_EQ(opened[1].repeated, RepeatedURL::Cancels);
  EXPECT_EQ(opened[3].repeated, RepeatedURL::Dropped);
}

TEST_F(TransportControlsTest, APressedButtonShowsItsPushedImageUntilReleased) {
  for (const auto& button : {controller->views().prevButton, controller->views().playButton,
                             controller->views().nextButton}) {
    const appkit::Point centre = at(*button, 0.5);
    window->sendEvent({Event::Type::MouseDown, centre, 0});
    EXPECT_EQ(button->cell()->displayedImage(), button->alternateImage());
    // Without this check a button that had neither image would pass the comparison above, null
    // being equal to null.
    EXPECT_NE(button->alternateImage(), nullptr);
    // Released over the button, this is a whole click and sends its command. For play it also
    // swaps the buttons, yet the hidden button must still have gone back to its normal image.
    window->sendEvent({Event::Type::MouseUp, centre, 0});
    EXPECT_EQ(button->cell()->displayedImage(), button->image());
  }
}

TEST_F(TransportControlsTest, DraggingTheSliderSendsEveryValueInOrderAndHoldsThePositionBack) {
  auto& slider = *controller->views().seekSlider;
  std::vector<std::string> expected;
  // Reads the slider right after each event instead of working the number out from the mouse's
  // place, so the test does not depend on how a point maps to a value.
  auto expectSent = [&] {
    char text[64];
    std::snprintf(text, sizeof text, "vesk://seek?%f", static_cast<double>(slider.floatValue()));
    expected.push_back(text);
  };
  window->sendEvent({Event::Type::MouseDown, at(slider, 0.2), 0});
  expectSent();
  for (const double fraction : {0.4, 0.6, 0.8}) {
    window->sendEvent({Event::Type::MouseDragged, at(slider, fraction), 0});
    expectSent();
  }
  // Nothing is added to the expected list here: the press and three drags make four requests, and
  // letting go sends no fifth.
  window->sendEvent({Event::Type::MouseUp, at(slider, 0.8), 0});
  EXPECT_EQ(openedURLs(), expected);
  EXPECT_GT(slider.floatValue(), 0.5f);
  EXPECT_EQ(controller->holdBack().ignoredFields(),
            (std::vector<std::string>{"ratio", "elapsed", "remaining"}));
  EXPECT_EQ(controller->holdBack().ignoreUpdatesUntil(), 2.5);

  // The file still says 0.1; the poll leaves the knob where the hand put it.
  const float dropped = slider.floatValue();
  // The poll at 2.0 is still inside the window. The one at exactly 2.5 is not, as the end itself
  // no longer counts, so it puts the knob back to the file's 0.1.
  advanceTo(2.0);
  EXPECT_EQ(slider.floatValue(), dropped);
  advanceTo(2.5);
  EXPECT_EQ(slider.floatValue(), 0.1f);
}

// The number comes from the slider passed in, not from the controller's own, and has six decimals,
// rounded: 0.1234567 is sent as 0.123457.
TEST_F(TransportControlsTest, TheSeekNumberIsTheSendersValue) {
  struct Case {
    float value;
    const char* url;
  } cases[] = {{0.0f, "vesk://seek?0.000000"},
               {1.0f, "vesk://seek?1.000000"},
               {0.1234567f, "vesk://seek?0.123457"}};
  auto other = std::make_shared<widget::views::TodaySlider>();
  for (const auto& c : cases) {
    other->setFloatValue(c.value);
    controller->sliderSeek(other);
    EXPECT_EQ(openedURLs().back(), c.url);
  }
  // The controller's slider keeps the 0.1 it got from the file, which shows that sending a seek
  // does not itself move the knob.
  EXPECT_EQ(controller->views().seekSlider->floatValue(), 0.1f);  // its own slider did not move
}

TEST_F(TransportControlsTest, TwoPressesSwapTwiceAndEndTheWindowAfterTheSecond) {
  click(*controller->views().playButton);
  ASSERT_TRUE(showsPauseButton());
  advanceTo(1.0);
  // Play is hidden after the first press, so the second has to go to the pause button. Both send
  // the same toggle.
  click(*controller->views().pauseButton);
  EXPECT_FALSE(showsPauseButton());
  EXPECT_EQ(openedURLs(), (std::vector<std::string>{"vesk://togglePlay", "vesk://togglePlay"}));
  // The second press at 1.0 sets the end anew to 1.0 + 2. It does not add to the 2.5 left by the
  // first, and "playing" is listed once, not twice.
  EXPECT_EQ(controller->holdBack().ignoreUpdatesUntil(), 3.0);
  EXPECT_EQ(controller->holdBack().ignoredFields(), std::vector<std::string>{"playing"});
}

TEST_F(TransportControlsTest, WithNoTitleShownPlaySendsButSwapsAndHoldsNothing) {
  writeState(R"({"artist": "Band", "playing": false})");
  advanceTo(1.0);
  // The rest of the test rests on this: the poll at 1.0 must have cleared the title before the
  // click.
  ASSERT_EQ(controller->views().titleLabel->stringValue(), "");
  click(*controller->views().playButton);
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"vesk://togglePlay"});
  EXPECT_FALSE(showsPauseButton());
  // No window was opened at all, so the next poll is free to apply "playing" from the file.
  EXPECT_EQ(controller->holdBack().ignoreUpdatesUntil(), std::nullopt);
}

// The result of opening the URL is not used to undo anything: the buttons swap and the window
// opens just as after a success, and a later poll brings the player's real state.
TEST_F(TransportControlsTest, AFailedOpenChangesNothing) {
  openSucceeds = false;
  click(*controller->views().playButton);
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"vesk://togglePlay"});
  EXPECT_TRUE(showsPauseButton());
  EXPECT_EQ(controller->holdBack().ignoreUpdatesUntil(), 2.5);
}

TEST_F(TransportControlsTest, HiddenViewsTakeNoClicks) {
  // The idle layout hides the slider; the buttons move onto its row.
  writeState("{}");
  advanceTo(1.0);
  layOut();
  ASSERT_TRUE(showsIdleLayout());
  // Near the slider's left end, since a point further along the row could fall on a button and
  // send that button's command.
  const appkit::Point onSlider = at(*controller->views().seekSlider, 0.05);
  window->sendEvent({Event::Type::MouseDown, onSlider, 0});
  window->sendEvent({Event::Type::MouseUp, onSlider, 0});
  EXPECT_TRUE(openedURLs().empty());
  // Shows that clicks do arrive in this layout, so the silence above is due to the hidden slider.
  click(*controller->views().nextButton);
  EXPECT_EQ(openedURLs(), std::vector<std::string>{"vesk://next"});
}

// Needs no fixture: the answer does not depend on a loaded view or a state file. Zero, positive
// and negative proposals all give zero insets.
TEST(TodayViewControllerMargins, AreZeroWhateverIsProposed) {
  TodayViewController controller;
  using notification_center::EdgeInsets;
  for (const EdgeInsets proposed :
       {EdgeInsets{}, EdgeInsets{5, 44, 5, 0}, EdgeInsets{-3, -1, -7, -2}}) {
    EXPECT_EQ(controller.widgetMarginInsetsForProposedMarginInsets(proposed), EdgeInsets{});
  }
}

}  // namespace
}  // namespace widget_test
