// The host's update request, the poll and its hold-back window, and when the
// artwork is read again.
#include <gtest/gtest.h>

#include <functional>

#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

using notification_center::UpdateResult;

class UpdateCycleTest : public WidgetFixture {
 protected:
  // The host's request; the handler must have been called exactly once by
  // the time the request returns.
  UpdateResult hostUpdate() {
    std::vector<UpdateResult> results;
    controller->widgetPerformUpdateWithCompletionHandler(
        [&](UpdateResult result) { results.push_back(result); });
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? UpdateResult::Failed : results.front();
  }
  double sliderValue() const { return controller->views().seekSlider->floatValue(); }
  std::string elapsedText() const { return controller->views().elapsedLabel->stringValue(); }
};

// ---- the host's path ----

TEST_F(UpdateCycleTest, EqualStateFilesAnswerNoDataAndChangeNothing) {
  const std::string state =
      R"({"title": "Song", "playing": true, "ratio": 0.5, "elapsed": "1:00"})";
  writeState(state);
  writeLastState(state);
  writeArtwork(pngBytes(4, 4), 1'700'000'000);
  load();
  // Whatever the views show, the host's request leaves it.
  controller->views().titleLabel->setStringValue("left alone");
  controller->views().elapsedLabel->setStringValue("9:99");
  EXPECT_EQ(hostUpdate(), UpdateResult::NoData);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), "left alone");
  EXPECT_EQ(elapsedText(), "9:99");
  EXPECT_FALSE(showsPauseButton());
  EXPECT_EQ(controller->views().albumArt->image(), nullptr);
  EXPECT_TRUE(showsTrackLayout());
}

TEST_F(UpdateCycleTest, BothStateFilesMissingAnswerNoData) {
  load();
  EXPECT_EQ(hostUpdate(), UpdateResult::NoData);
  EXPECT_TRUE(showsTrackLayout());  // as built: nothing was applied
}

TEST_F(UpdateCycleTest, CurrentMissingAndLastPresentShowsTheIdleLayout) {
  writeState(R"({"title": "Song", "playing": true})");
  writeArtwork(pngBytes(4, 4), 1'700'000'000);
  load();
  advanceTo(0.5);
  ASSERT_TRUE(showsPauseButton());
  ASSERT_EQ(controller->views().titleLabel->stringValue(), "Song");

  removeFile("playbackstate.dat");
  writeLastState(R"({"title": "Song", "playing": true})");
  writeArtwork(pngBytes(8, 8), 1'700'000'000);  // same time: only the host reloads
  EXPECT_EQ(hostUpdate(), UpdateResult::NewData);
  EXPECT_TRUE(showsIdleLayout());
  EXPECT_FALSE(showsPauseButton());
  for (const auto& label : {controller->views().titleLabel, controller->views().artistLabel,
                            controller->views().albumLabel}) {
    EXPECT_EQ(label->stringValue(), "");
  }
  ASSERT_NE(controller->views().albumArt->image(), nullptr);
  EXPECT_EQ(controller->views().albumArt->image()->size(), (appkit::Size{8, 8}));
}

TEST_F(UpdateCycleTest, HostPathAppliesHeldBackFields) {
  writeState(R"({"title": "Song", "playing": false, "ratio": 0.25})");
  load();
  advanceTo(0.5);
  controller->togglePlay(controller->views().playButton);
  controller->views().seekSlider->setFloatValue(0.75f);
  controller->sliderSeek(controller->views().seekSlider);
  ASSERT_EQ(sliderValue(), 0.75);
  // A toggle then a seek: the window holds "ratio" now; the host applies it.
  writeLastState("{}");
  EXPECT_EQ(hostUpdate(), UpdateResult::NewData);
  EXPECT_EQ(sliderValue(), 0.25);
  EXPECT_FALSE(showsPauseButton());
}

// ---- the poll and the hold-back window ----

TEST_F(UpdateCycleTest, PollHoldsPlayingBackUntilExactlyTheWindowsEnd) {
  writeState(R"({"title": "Song", "playing": false, "elapsed": "0:01"})");
  load();
  advanceTo(1.5);
  ASSERT_FALSE(showsPauseButton());
  controller->togglePlay(controller->views().playButton);  // window ends at 3.5
  ASSERT_TRUE(showsPauseButton());
  // The player has not rewritten "playing" yet; everything else goes on.
  writeState(R"({"title": "Song", "playing": false, "elapsed": "0:02"})");

  struct Step {
    double time;
    bool pauseShown;
  };
  for (const Step step : {Step{2.5, true}, Step{3.0, true}, Step{3.5, false}}) {
    advanceTo(step.time);
    EXPECT_EQ(showsPauseButton(), step.pauseShown) << "at " << step.time;
    EXPECT_EQ(elapsedText(), "0:02") << "at " << step.time;
  }
}

TEST_F(UpdateCycleTest, SeekHoldsBackThePositionAndTheTimes) {
  writeState(R"({"title": "Song", "playing": true, "ratio": 0.25, "elapsed": "0:30",
                 "remaining": "-1:30"})");
  load();
  advanceTo(1.5);
  controller->views().seekSlider->setFloatValue(0.75f);
  controller->sliderSeek(controller->views().seekSlider);  // window ends at 3.5
  writeState(R"({"title": "Song", "playing": false, "ratio": 0.3, "elapsed": "0:36",
                 "remaining": "-1:24"})");

  advanceTo(3.0);
  EXPECT_EQ(sliderValue(), 0.75);
  // The seek changed nothing else: the labels keep the player's last times.
  EXPECT_EQ(elapsedText(), "0:30");
  EXPECT_EQ(controller->views().remainingLabel->stringValue(), "-1:30");
  EXPECT_FALSE(showsPauseButton());  // "playing" is not held back by a seek

  advanceTo(3.5);
  EXPECT_EQ(sliderValue(), 0.3f);
  EXPECT_EQ(elapsedText(), "0:36");
  EXPECT_EQ(controller->views().remainingLabel->stringValue(), "-1:24");
}

TEST_F(UpdateCycleTest, SeekWithinTwoSecondsOfAToggleReplacesTheWindow) {
  writeState(R"({"title": "Song", "playing": false, "ratio": 0.25})");
  load();
  advanceTo(1.5);
  controller->togglePlay(controller->views().playButton);
  advanceTo(2.0);
  controller->views().seekSlider->setFloatValue(0.75f);
  controller->sliderSeek(
      controller->views().seekSlider);  // window ends at 4.0, holding the position
  EXPECT_EQ(controller->holdBack().ignoredFields(),
            (std::vector<std::string>{"ratio", "elapsed", "remaining"}));

  advanceTo(2.5);
  EXPECT_FALSE(showsPauseButton());  // "playing" is applied again from the seek on
  advanceTo(3.5);
  EXPECT_EQ(sliderValue(), 0.75);
  advanceTo(4.0);
  EXPECT_EQ(sliderValue(), 0.25);
}

TEST_F(UpdateCycleTest, PrevAndNextLeaveAWindowAlone) {
  writeState(R"({"title": "Song", "playing": false})");
  load();
  advanceTo(1.5);
  controller->togglePlay(controller->views().playButton);  // window ends at 3.5
  const auto end = controller->holdBack().ignoreUpdatesUntil();
  advanceTo(2.0);
  controller->prev(controller->views().prevButton);
  advanceTo(3.0);
  controller->next(controller->views().nextButton);
  EXPECT_EQ(controller->holdBack().ignoreUpdatesUntil(), end);
  EXPECT_EQ(controller->holdBack().ignoredFields(), std::vector<std::string>{"playing"});
  EXPECT_TRUE(showsPauseButton());
  advanceTo(3.5);
  EXPECT_FALSE(showsPauseButton());
}

// The window runs on the monotonic clock: setting the wall clock back an hour
// must not freeze the buttons for an hour, nor forward end the window early.
TEST_F(UpdateCycleTest, TheWallClockSetDuringAWindowChangesNothing) {
  for (const double jump : {-3600.0, 3600.0}) {
    SCOPED_TRACE(jump);
    TearDown();
    SetUp();
    writeState(R"({"title": "Song", "playing": false})");
    load();
    advanceTo(1.5);
    controller->togglePlay(controller->views().playButton);
    advanceTo(2.0);
    clock->moveWallClock(jump);
    advanceTo(3.0);
    EXPECT_TRUE(showsPauseButton());
    advanceTo(3.5);
    EXPECT_FALSE(showsPauseButton());
  }
}

TEST_F(UpdateCycleTest, NoStateFileDuringAWindowShowsThePlayButton) {
  writeState(R"({"title": "Song", "playing": false})");
  load();
  advanceTo(1.5);
  controller->togglePlay(controller->views().playButton);
  ASSERT_TRUE(showsPauseButton());
  removeFile("playbackstate.dat");
  advanceTo(2.0);
  EXPECT_FALSE(showsPauseButton());
  EXPECT_TRUE(showsIdleLayout());
}

// A tick that reads the bytes the last tick applied, with the same fields
// held back, decodes and applies nothing: a view set by hand stays as it is
// until the record changes.
TEST_F(UpdateCycleTest, ATickThatReadsTheSameBytesAppliesNothing) {
  writeState(R"({"title": "Song", "elapsed": "1:42", "playing": true})");
  load();
  advanceTo(0.5);
  ASSERT_EQ(elapsedText(), "1:42");
  controller->views().elapsedLabel->setStringValue("by hand");
  advanceTo(3.0);
  EXPECT_EQ(elapsedText(), "by hand");
  writeState(R"({"title": "Song", "elapsed": "1:43", "playing": true})");
  advanceTo(3.5);
  EXPECT_EQ(elapsedText(), "1:43");
}

// A window that no tick fell inside (the process stopped, a suspend, a main
// thread held up): the first tick after it reads the bytes of the tick before
// the action, with nothing held back, and must still undo what the action
// showed. Then the poll skips unchanged ticks again.
TEST_F(UpdateCycleTest, TheFirstTickAfterAWindowNoTickFellInsideAppliesTheFile) {
  const struct {
    const char* action;
    std::function<void(TodayViewController&)> act;
  } cases[] = {
      {"toggle", [](TodayViewController& c) { c.togglePlay(c.views().playButton); }},
      {"seek",
       [](TodayViewController& c) {
         c.views().seekSlider->setFloatValue(0.75f);
         c.sliderSeek(c.views().seekSlider);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    TearDown();
    SetUp();
    writeState(R"({"title": "Song", "playing": false, "ratio": 0.25, "elapsed": "0:30",
                   "remaining": "-1:30"})");
    load();
    advanceTo(1.5);      // the last tick before the action
    c.act(*controller);  // the window ends at 3.5
    ASSERT_TRUE(showsPauseButton() || sliderValue() == 0.75f);
    clock->advance(3.03);  // stopped past the window's end: no tick inside it
    advanceTo(clock->monotonicNow());
    EXPECT_FALSE(showsPauseButton());
    EXPECT_EQ(sliderValue(), 0.25f);

    controller->views().elapsedLabel->setStringValue("by hand");
    advanceTo(clock->monotonicNow() + 1.0);
    EXPECT_EQ(elapsedText(), "by hand") << "an unchanged tick applies nothing again";
  }
}

// The host's request shows a record the poll never applied; a poll that then
// finds its own last bytes again must show them, not skip them.
TEST_F(UpdateCycleTest, AfterTheHostsUpdateThePollAppliesItsLastBytesAgain) {
  const std::string first = R"({"title": "First", "elapsed": "0:01"})";
  writeState(first);
  load();
  advanceTo(0.5);
  ASSERT_EQ(controller->views().titleLabel->stringValue(), "First");
  writeState(R"({"title": "Second", "elapsed": "0:02"})");
  EXPECT_EQ(hostUpdate(), UpdateResult::NewData);
  ASSERT_EQ(controller->views().titleLabel->stringValue(), "Second");
  ASSERT_EQ(elapsedText(), "0:02");
  writeState(first);
  advanceTo(1.5);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), "First");
  EXPECT_EQ(elapsedText(), "0:01");
}

// The layers a tick left to draw, with the part of each that needs it.
void collectLayersToDraw(quartz::Layer& layer, std::vector<quartz::Layer*>& found) {
  if (layer.needsDisplay()) found.push_back(&layer);
  for (const auto& sublayer : layer.sublayers()) collectLayersToDraw(*sublayer, found);
}

// Twice a second for hours: a tick that finds nothing new must leave nothing
// to lay out or draw, and a new elapsed time only that label's part of the
// layer it draws into.
TEST_F(UpdateCycleTest, ATickRedrawsOnlyWhatChanged) {
  const std::string state = R"({"title": "Song", "artist": "Band", "album": "Record",
      "elapsed": "1:42", "remaining": "-2:03", "ratio": 0.45, "playing": true})";
  writeState(state);
  writeArtwork(pngBytes(4, 4), 1'700'000'000);
  load();
  advanceTo(1.0);  // the display cycle has run after every timer
  layOut();
  clock->advance(0.1);
  window->displayIfNeeded();

  controller->timer(nullptr);  // a poll, before the display cycle sees it
  EXPECT_FALSE(root->needsLayout());
  std::vector<quartz::Layer*> toDraw;
  collectLayersToDraw(*root->layer(), toDraw);
  EXPECT_TRUE(toDraw.empty());
  const auto frames = window->framesProduced();
  clock->advance(0.1);
  window->displayIfNeeded();
  EXPECT_EQ(window->framesProduced(), frames);

  writeState(R"({"title": "Song", "artist": "Band", "album": "Record",
      "elapsed": "1:43", "remaining": "-2:03", "ratio": 0.45, "playing": true})");
  controller->timer(nullptr);
  collectLayersToDraw(*root->layer(), toDraw);
  ASSERT_EQ(toDraw.size(), 1u);
  EXPECT_EQ(toDraw.front(), root->layer().get());  // the time label has no layer of its own
  const appkit::Rect label = frameInRoot(*controller->views().elapsedLabel);
  const appkit::Rect dirty = toDraw.front()->needsDisplayRect();
  EXPECT_FALSE(dirty.isEmpty());
  EXPECT_TRUE(dirty.minX() >= label.minX() && dirty.maxX() <= label.maxX() &&
              dirty.minY() >= label.minY() && dirty.maxY() <= label.maxY())
      << "dirty " << dirty.x() << "," << dirty.y() << " " << dirty.width() << "x" << dirty.height();
  clock->advance(0.1);
  window->displayIfNeeded();
  EXPECT_EQ(window->framesProduced(), frames + 1);
}

// ---- the artwork ----

TEST_F(UpdateCycleTest, ArtworkLoadsOnTheFirstTickAndAgainOnlyWhenItsTimeMovesForward) {
  writeState(R"({"title": "Song"})");
  writeArtwork(pngBytes(4, 4), 1'700'000'000);
  load();
  EXPECT_EQ(controller->views().albumArt->image(), nullptr);
  advanceTo(0.5);
  ASSERT_NE(controller->views().albumArt->image(), nullptr);
  EXPECT_EQ(controller->views().albumArt->image()->size(), (appkit::Size{4, 4}));

  struct Step {
    int side;
    std::int64_t modifiedAt;
    int shownSide;
  };
  double time = 0.5;
  for (const Step step : {Step{8, 1'700'000'000, 4},    // same time: kept
                          Step{9, 1'699'999'000, 4},    // earlier: kept
                          Step{10, 1'700'000'001, 10},  // later: reloaded
                          Step{11, 1'700'000'001, 10}}) {
    writeArtwork(pngBytes(step.side, step.side), step.modifiedAt);
    advanceTo(time += 0.5);
    ASSERT_NE(controller->views().albumArt->image(), nullptr);
    EXPECT_EQ(controller->views().albumArt->image()->size(),
              (appkit::Size{double(step.shownSide), double(step.shownSide)}))
        << "after writing " << step.side << " at " << step.modifiedAt;
  }
}

// The artwork's time at the last load is the process's, not a controller's:
// a second controller whose poll finds the time the first one stored loads
// nothing, and neither does it when the first has loaded a newer file.
TEST_F(UpdateCycleTest, TheArtworksTimeIsSharedByEveryControllerOfTheProcess) {
  writeState(R"({"title": "Song"})");
  writeArtwork(pngBytes(4, 4), 1'700'000'000);
  load();
  const auto second = std::dynamic_pointer_cast<TodayViewController>(
      notification_center::loadExtension(notification_center::defaultExtensionManifestPath()));
  ASSERT_NE(second, nullptr);
  second->view();  // its poll is scheduled behind the first one's
  advanceTo(0.5);
  ASSERT_NE(controller->views().albumArt->image(), nullptr);
  EXPECT_EQ(second->views().albumArt->image(), nullptr);

  writeArtwork(pngBytes(8, 8), 1'700'000'001);
  advanceTo(1.0);
  ASSERT_NE(controller->views().albumArt->image(), nullptr);
  EXPECT_EQ(controller->views().albumArt->image()->size(), (appkit::Size{8, 8}));
  EXPECT_EQ(second->views().albumArt->image(), nullptr);
}

TEST_F(UpdateCycleTest, DeletedArtworkIsRetriedOnEveryTickUntilItIsBack) {
  writeState(R"({"title": "Song"})");
  writeArtwork(pngBytes(4, 4), 1'700'000'000);
  load();
  advanceTo(0.5);
  ASSERT_NE(controller->views().albumArt->image(), nullptr);

  removeFile("playbackimage.dat");
  advanceTo(1.0);
  EXPECT_EQ(controller->views().albumArt->image(), nullptr);
  advanceTo(2.5);
  EXPECT_EQ(controller->views().albumArt->image(), nullptr);
  // Back with an older time than the one once stored: no time is stored now,
  // so the first tick that finds it loads it.
  writeArtwork(pngBytes(6, 6), 1'600'000'000);
  advanceTo(3.0);
  ASSERT_NE(controller->views().albumArt->image(), nullptr);
  EXPECT_EQ(controller->views().albumArt->image()->size(), (appkit::Size{6, 6}));
}

TEST_F(UpdateCycleTest, ArtworkThatIsNoImageLeavesTheViewEmpty) {
  writeState(R"({"title": "Song"})");
  writeArtwork(pngBytes(4, 4), 1'700'000'000);
  load();
  advanceTo(0.5);
  writeArtwork("no image at all", 1'700'000'005);
  advanceTo(1.0);
  EXPECT_EQ(controller->views().albumArt->image(), nullptr);
}

TEST_F(UpdateCycleTest, HostPathReloadsTheArtworkWhateverItsTime) {
  writeState(R"({"title": "Song"})");
  writeArtwork(pngBytes(4, 4), 1'700'000'000);
  load();
  advanceTo(0.5);
  writeArtwork(pngBytes(8, 8), 1'700'000'000);
  writeLastState(R"({"title": "Other"})");
  EXPECT_EQ(hostUpdate(), UpdateResult::NewData);
  EXPECT_EQ(controller->views().albumArt->image()->size(), (appkit::Size{8, 8}));
}

}  // namespace
}  // namespace widget_test
