// What one set of playback values does to the views.
#include <gtest/gtest.h>

#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

using notification_center::UpdateResult;

// Hands values straight to the loaded controller, past the container's files. The run loop is
// manual, so no poll comes between two calls unless a test advances the time.
class ApplyingValuesTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    load();
  }
  void apply(const std::optional<PlaybackValues>& v, bool animate = true) {
    controller->updateWithValues(v, animate, nullptr);
  }
  // A title far wider than the holder, which scrolls.
  static std::string longTitle() { return std::string(80, 'W'); }
};

TEST_F(ApplyingValuesTest, LayoutFollowsTheFirstNonEmptyTrackLine) {
  struct Case {
    const char* json;  // null: values none
    // True as soon as one of title, artist and album is a non-empty text; times, ratio and playing
    // alone leave the idle layout.
    bool track;
  } cases[] = {
      {nullptr, false},
      {"{}", false},
      {R"({"title": "T"})", true},
      {R"({"artist": "A"})", true},
      {R"({"album": "B"})", true},
      {R"({"title": ""})", false},
      {R"({"artist": "", "album": "", "title": ""})", false},
      {R"({"artist": "", "album": "B", "title": ""})", true},
      {R"({"elapsed": "1:00", "remaining": "-2:00", "ratio": 0.5, "playing": true})", false},
      // A member of another type than the player writes counts as absent.
      {R"({"title": 5, "artist": true})", false},
  };
  // Every call sets the layout, whatever came before; in both directions.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.json ? c.json : "none");
      // The first round animates and the second does not; the layout must be in place right after
      // the call either way.
      apply(c.json ? values(c.json) : std::nullopt, round == 0);
      // The two checks are not each other's negation: each wants both constraints and all four
      // views in its own state, so a half-switched layout fails one of them.
      EXPECT_EQ(showsTrackLayout(), c.track);
      EXPECT_EQ(showsIdleLayout(), !c.track);
    }
  }
}

TEST_F(ApplyingValuesTest, ValuesNoneEmptyTheLinesShowPlayAndKeepTheTimes) {
  // Everything is filled in first, so that what the next call clears can be told from what it
  // leaves alone.
  apply(values(R"({"artist": "A", "album": "B", "title": "T", "elapsed": "0:10",
                   "remaining": "-3:00", "ratio": 0.5, "playing": true})"));
  ASSERT_TRUE(showsPauseButton());

  std::vector<UpdateResult> results;
  // Collecting the results in a list shows that the handler ran exactly once, and before
  // updateWithValues returned.
  controller->updateWithValues(std::nullopt, true, [&](UpdateResult r) { results.push_back(r); });
  EXPECT_EQ(results, std::vector<UpdateResult>{UpdateResult::NewData});
  for (const auto& label : {controller->views().artistLabel, controller->views().albumLabel,
                            controller->views().titleLabel}) {
    EXPECT_EQ(label->stringValue(), "");
  }
  EXPECT_FALSE(showsPauseButton());
  // The times and the slider keep their last values although the idle layout hides them.
  EXPECT_EQ(controller->views().elapsedLabel->stringValue(), "0:10");
  EXPECT_EQ(controller->views().remainingLabel->stringValue(), "-3:00");
  EXPECT_EQ(controller->views().seekSlider->floatValue(), 0.5f);
  // The remembered title is none, not an empty text, even though the label shows "".
  EXPECT_EQ(controller->trackLines().currentTitle(), std::nullopt);
}

TEST_F(ApplyingValuesTest, PlayingSelectsTheButtonOnlyWhenPresent) {
  struct Step {
    const char* json;
    bool pauseShown;
  };
  // Each step starts from the buttons the step before left, so the order matters: {} after true
  // must still show pause, and 1 after false must bring pause back. The numbers 1 and 0 count as
  // true and false, while a text is ignored.
  for (const Step step :
       {Step{R"({"playing": true})", true}, Step{"{}", true},  // absent: the buttons stay
        Step{R"({"title": "T"})", true}, Step{R"({"playing": false})", false},
        Step{R"({"playing": 1})", true},
        Step{R"({"playing": "yes"})", true},  // not a truth: absent
        Step{R"({"playing": 0})", false}}) {
    apply(values(step.json));
    // The visible button and the controller's own flag must agree after each step.
    EXPECT_EQ(showsPauseButton(), step.pauseShown) << step.json;
    EXPECT_EQ(controller->isPlaying(), step.pauseShown) << step.json;
  }
}

TEST_F(ApplyingValuesTest, TimesAndRatioAreShownAsWrittenWhenPresent) {
  apply(values(R"({"title": "T", "elapsed": "0:07", "remaining": "-0:53", "ratio": 0.25})"));
  EXPECT_EQ(controller->views().elapsedLabel->stringValue(), "0:07");
  EXPECT_EQ(controller->views().remainingLabel->stringValue(), "-0:53");
  // 0.25, like 0.5 and 1 elsewhere in these tests, has an exact float form, so plain equality is
  // enough.
  EXPECT_EQ(controller->views().seekSlider->floatValue(), 0.25f);

  apply(values(R"({"title": "T", "ratio": 1})"));  // an integer is a number too
  EXPECT_EQ(controller->views().seekSlider->floatValue(), 1.0f);
  // The record above has no elapsed, so the label keeps the earlier text.
  EXPECT_EQ(controller->views().elapsedLabel->stringValue(), "0:07");

  apply(values(R"({"title": "T", "ratio": "0.5", "elapsed": 12})"));  // wrong types: absent
  EXPECT_EQ(controller->views().seekSlider->floatValue(), 1.0f);
  EXPECT_EQ(controller->views().elapsedLabel->stringValue(), "0:07");
}

// An unchanged line is not touched: not its text, not its position, not its
// pass; a changed one is reset, remembered and scrolled again.
TEST_F(ApplyingValuesTest, OnlyChangedTrackLinesAreTouched) {
  const std::string state = R"({"title": ")" + longTitle() + R"(", "artist": "A"})";
  apply(values(state));
  const auto text = controller->views().titleLabel->attributedStringValue();
  // A scrolling line holds its text twice with a space between, here 80 + 1 + 80 characters, so
  // the doubled text is the sign that scrolling was set up.
  ASSERT_EQ(text->string(), longTitle() + " " + longTitle());
  // Stands for a pass under way: resetting the line would put the position back to 0, so -12
  // surviving the second apply shows it was left alone.
  controller->views().titlePositionConstraint->setConstant(-12);

  apply(values(state));
  EXPECT_EQ(controller->views().titleLabel->attributedStringValue(), text);
  EXPECT_EQ(controller->views().titlePositionConstraint->constant(), -12);

  apply(values(R"({"title": "Short", "artist": "A"})"));
  // A title that fits is shown once, not doubled.
  EXPECT_EQ(controller->views().titleLabel->stringValue(), "Short");
  EXPECT_EQ(controller->views().titlePositionConstraint->constant(), 0);
  EXPECT_EQ(controller->trackLines().currentTitle(), "Short");
  EXPECT_EQ(controller->trackLines().currentArtist(), "A");
  EXPECT_EQ(controller->trackLines().currentAlbum(), std::nullopt);

  // An absent value differs from every text, also from none remembered.
  apply(values(R"({"artist": "A"})"));
  // The label is emptied rather than left at "Short", since a missing title is a change from the
  // remembered one.
  EXPECT_EQ(controller->views().titleLabel->stringValue(), "");
  EXPECT_EQ(controller->trackLines().currentTitle(), std::nullopt);
}

// The host's path shows a new title at once but neither remembers nor
// scrolls it; the next poll does both.
TEST_F(ApplyingValuesTest, ANewTitleFromTheHostScrollsOnTheNextTick) {
  writeState(R"({"title": "Old"})");
  // By this time a poll has read the file and remembered the title, which gives the host's update
  // something to differ from.
  advanceTo(0.5);
  ASSERT_EQ(controller->trackLines().currentTitle(), "Old");

  writeState(R"({"title": ")" + longTitle() + R"("})");
  writeLastState(R"({"title": "Old"})");
  controller->widgetPerformUpdateWithCompletionHandler([](UpdateResult) {});
  // The title stands there once, not doubled, so no scrolling has been set up yet.
  EXPECT_EQ(controller->views().titleLabel->stringValue(), longTitle());
  EXPECT_EQ(controller->trackLines().currentTitle(), "Old");

  // The remembered title is still "Old", so the poll takes the long one as changed even though the
  // label already shows it. Had the host's path remembered it, the poll would leave the line alone
  // and it would not scroll.
  advanceTo(1.0);
  EXPECT_EQ(controller->trackLines().currentTitle(), longTitle());
  EXPECT_EQ(controller->views().titleLabel->stringValue(), longTitle() + " " + longTitle());
}

TEST_F(ApplyingValuesTest, ArtworkBytesThatAreNoImageLeaveTheViewEmpty) {
  // Width and height differ, so a size with the two swapped would be noticed.
  controller->updateImage(foundation::Data(pngBytes(5, 3)));
  ASSERT_NE(controller->views().albumArt->image(), nullptr);
  EXPECT_EQ(controller->views().albumArt->image()->size(), (appkit::Size{5, 3}));
  // Starts like a GIF but holds no picture; the earlier image must go rather than stay on show.
  controller->updateImage(foundation::Data("GIF89a, or so it says"));
  EXPECT_EQ(controller->views().albumArt->image(), nullptr);
  // A good image is put back first, so that the empty view below is the work of the call without
  // data and not left over from the bad bytes.
  controller->updateImage(foundation::Data(pngBytes(5, 3)));
  controller->updateImage(std::nullopt);
  EXPECT_EQ(controller->views().albumArt->image(), nullptr);
}

}  // namespace
}  // namespace widget_test
