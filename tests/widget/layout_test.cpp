// The widget's constraints on its real views with real text: the track and
// idle layouts' figures, switching between them, and how the two 999 rows
// give way.
#include <gtest/gtest.h>

#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

using appkit::Rect;
using appkit::View;

constexpr double kTolerance = 1e-9;

struct Span {
  double from, to;
};

void expectSpanX(const View& view, Span span) {
  SCOPED_TRACE(view.identifier());
  const Rect frame = frameInRoot(view);
  EXPECT_NEAR(frame.minX(), span.from, kTolerance);
  EXPECT_NEAR(frame.maxX(), span.to, kTolerance);
}

void expectSpanY(const View& view, Span span) {
  SCOPED_TRACE(view.identifier());
  const Rect frame = frameInRoot(view);
  EXPECT_NEAR(frame.minY(), span.from, kTolerance);
  EXPECT_NEAR(frame.maxY(), span.to, kTolerance);
}

double height(const View& view) {
  return view.intrinsicContentSize().height;
}
double width(const View& view) {
  return view.intrinsicContentSize().width;
}

class LayoutTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    load();
  }
  // What a poll with this state shows, laid out as the host lays it out.
  void show(const std::string& json, double w = kWidth) {
    controller->updateWithValues(values(json), false, nullptr);
    layOut(w);
  }
  void showTrack(double w = kWidth) {
    show(R"({"title": "Intro", "artist": "Band", "album": "Record", "elapsed": "1:23",
             "remaining": "-2:45", "ratio": 0.3})",
         w);
  }
  void showIdle(double w = kWidth) { show("{}", w); }
  std::vector<std::shared_ptr<View>> allViews() const {
    const auto& c = controller->views();
    return {root,         c.titleLabel,     c.artistLabel,       c.albumLabel, c.albumArt,
            c.prevButton, c.playButton,     c.pauseButton,       c.nextButton, c.elapsedLabel,
            c.seekSlider, c.remainingLabel, c.clippedLabelHolder};
  }
};

TEST_F(LayoutTest, TrackLayoutAt320) {
  showTrack();
  const auto& c = controller->views();
  const double elapsedWidth = width(*c.elapsedLabel);
  const double remainingWidth = width(*c.remainingLabel);
  ASSERT_GT(elapsedWidth, 10);
  expectSpanX(*c.elapsedLabel, {32, 32 + elapsedWidth});
  expectSpanX(*c.seekSlider, {32 + elapsedWidth + 6, 301 - remainingWidth - 6});
  expectSpanX(*c.remainingLabel, {301 - remainingWidth, 301});
  expectSpanX(*c.albumArt, {34, 120});
  expectSpanX(*c.clippedLabelHolder, {136, 290});
  expectSpanX(*c.prevButton, {136, 163});
  expectSpanX(*c.playButton, {178, 194});
  expectSpanX(*c.nextButton, {209, 236});
  for (const auto& label : {c.titleLabel, c.artistLabel, c.albumLabel}) {
    EXPECT_NEAR(frameInRoot(*label).minX(), 136, kTolerance) << label->identifier();
    EXPECT_NEAR(label->frame().width(), width(*label), kTolerance) << label->identifier();
  }

  const double artTop = 16 + height(*c.elapsedLabel) + 8;
  const double titleTop = artTop + 4;
  const double artistTop = titleTop + height(*c.titleLabel) + 4;
  const double albumTop = artistTop + height(*c.artistLabel) - 1;
  const double holderBottom = albumTop + height(*c.albumLabel);
  expectSpanY(*c.elapsedLabel, {16, 16 + height(*c.elapsedLabel)});
  expectSpanY(*c.albumArt, {artTop, artTop + 86});
  expectSpanY(*c.titleLabel, {titleTop, artistTop - 4});
  expectSpanY(*c.artistLabel, {artistTop, albumTop + 1});
  expectSpanY(*c.albumLabel, {albumTop, holderBottom});
  expectSpanY(*c.clippedLabelHolder, {titleTop, holderBottom});
  expectSpanY(*c.prevButton, {holderBottom + 7, holderBottom + 7 + 26});
  for (const auto& button : {c.playButton, c.nextButton}) {
    EXPECT_NEAR(frameInRoot(*button).midY(), frameInRoot(*c.prevButton).midY(), kTolerance);
  }
  // The slider's exact top, 17.5, lands on the pixel below: its centre is
  // then half a point further from the labels' than the constraints say.
  for (const auto& label : {c.elapsedLabel, c.remainingLabel}) {
    EXPECT_NEAR(frameInRoot(*label).midY(), frameInRoot(*c.seekSlider).midY() - 1, 0.5);
  }
  EXPECT_NEAR(root->frame().height(),
              56 + height(*c.elapsedLabel) + height(*c.titleLabel) + height(*c.artistLabel) +
                  height(*c.albumLabel) + height(*c.prevButton),
              kTolerance);
  // Inside the holder, the labels sit at its left edge, the title at its top.
  EXPECT_NEAR(c.titleLabel->frame().x(), 0, kTolerance);
  EXPECT_NEAR(c.titleLabel->frame().y(), 0, kTolerance);
}

TEST_F(LayoutTest, IdleLayoutAt320) {
  showTrack();
  const auto& c = controller->views();
  const Rect holder = frameInRoot(*c.clippedLabelHolder);
  const Rect title = frameInRoot(*c.titleLabel);
  showIdle();

  expectSpanX(*c.prevButton, {110, 137});
  expectSpanX(*c.playButton, {152, 168});
  expectSpanX(*c.nextButton, {183, 210});
  EXPECT_NEAR(c.prevButton->frame().y(), c.seekSlider->frame().y(), kTolerance);
  for (const auto& button : {c.playButton, c.nextButton}) {
    EXPECT_NEAR(frameInRoot(*button).midY(), frameInRoot(*c.prevButton).midY(), kTolerance);
  }
  EXPECT_NEAR(root->frame().height(), c.seekSlider->frame().y() + height(*c.prevButton) + 18,
              kTolerance);
  // The buttons' row below the lines gave way, not the labels: they and their holder keep their
  // places.
  EXPECT_EQ(frameInRoot(*c.clippedLabelHolder), holder);
  EXPECT_EQ(frameInRoot(*c.titleLabel).origin, title.origin);
  expectSpanX(*c.albumArt, {34, 120});
  EXPECT_NEAR(c.elapsedLabel->frame().x(), 32, kTolerance);
  EXPECT_NEAR(frameInRoot(*c.remainingLabel).maxX(), 301, kTolerance);
}

TEST_F(LayoutTest, FiguresFollowTheWidth) {
  const auto& c = controller->views();
  for (double w : {250.0, 320.0, 400.0}) {
    SCOPED_TRACE(w);
    showTrack(w);
    EXPECT_NEAR(frameInRoot(*c.remainingLabel).maxX(), w - 19, kTolerance);
    expectSpanX(*c.clippedLabelHolder, {136, w - 30});
    expectSpanX(*c.nextButton, {209, 236});

    showIdle(w);
    expectSpanX(*c.prevButton, {w / 2 - 50, w / 2 - 23});
    expectSpanX(*c.playButton, {w / 2 - 8, w / 2 + 8});
    expectSpanX(*c.nextButton, {w / 2 + 23, w / 2 + 50});
  }
}

TEST_F(LayoutTest, SwitchingToIdleAndBackRestoresTheTrackLayoutExactly) {
  showTrack();
  std::vector<Rect> track;
  for (const auto& view : allViews()) track.push_back(view->frame());

  for (int round = 0; round < 3; ++round) {
    showIdle();
    ASSERT_NE(controller->views().prevButton->frame(), track[5]);  // the idle layout did move them
    showTrack();
    const auto views = allViews();
    for (std::size_t i = 0; i < views.size(); ++i) {
      EXPECT_EQ(views[i]->frame(), track[i]) << views[i]->identifier() << " round " << round;
    }
  }
  EXPECT_NEAR(controller->views().prevButton->frame().y() -
                  frameInRoot(*controller->views().clippedLabelHolder).maxY(),
              7, kTolerance);
}

TEST_F(LayoutTest, PauseButtonLiesExactlyOnPlayButton) {
  struct Step {
    const char* name;
    bool idle;
    double width;
  };
  for (const Step& step : {Step{"track", false, 320}, Step{"idle", true, 320},
                           Step{"idle wide", true, 417}, Step{"track wide", false, 417}}) {
    step.idle ? showIdle(step.width) : showTrack(step.width);
    EXPECT_EQ(controller->views().pauseButton->frame(), controller->views().playButton->frame())
        << step.name;
  }
}

TEST_F(LayoutTest, LongerTimeTextsNarrowTheSliderNotTheLabels) {
  struct Case {
    const char* elapsed;
    const char* remaining;
  };
  const auto& c = controller->views();
  double lastSlider = 1e9;
  for (const Case& t : {Case{"0:01", "-0:59"}, Case{"12:34", "-56:07"}, Case{"1:02:03", "-9:59:59"},
                        Case{"100:00:00", "-100:00:00"}}) {
    SCOPED_TRACE(testing::Message() << t.elapsed << " / " << t.remaining);
    show(std::string(R"({"title": "T", "elapsed": ")") + t.elapsed + R"(", "remaining": ")" +
         t.remaining + "\"}");
    const double e = width(*c.elapsedLabel);
    const double r = width(*c.remainingLabel);
    EXPECT_NEAR(c.elapsedLabel->frame().width(), e, kTolerance);
    EXPECT_NEAR(c.remainingLabel->frame().width(), r, kTolerance);
    EXPECT_NEAR(c.seekSlider->frame().width(), 320 - 32 - 6 - 6 - 19 - e - r, kTolerance);
    EXPECT_LT(c.seekSlider->frame().width(), lastSlider);
    lastSlider = c.seekSlider->frame().width();
    EXPECT_NEAR(c.elapsedLabel->frame().x(), 32, kTolerance);
  }
}

TEST_F(LayoutTest, TrackLabelWiderThanTheHolderKeepsItsFullWidth) {
  show(R"({"title": ")" + std::string(60, 'M') + R"("})");
  const auto& c = controller->views();
  ASSERT_GT(width(*c.titleLabel), 400);
  EXPECT_NEAR(c.titleLabel->frame().width(), width(*c.titleLabel), kTolerance);
  EXPECT_NEAR(c.titleLabel->frame().x(), 0, kTolerance);
  expectSpanX(*c.clippedLabelHolder, {136, 290});
  expectSpanX(*c.prevButton, {136, 163});
}

TEST_F(LayoutTest, PositionConstantMovesOnlyItsLabel) {
  showTrack();
  const auto& c = controller->views();
  c.titlePositionConstraint->setConstant(-37.5);
  c.clippedLabelHolder->layoutSubtreeIfNeeded();            // as the marquee does before measuring
  EXPECT_NEAR(c.titleLabel->frame().x(), -37, kTolerance);  // on the pixel grid, half up
  EXPECT_NEAR(c.titleLabel->frame().width(), width(*c.titleLabel), kTolerance);
  EXPECT_NEAR(c.artistLabel->frame().x(), 0, kTolerance);
  EXPECT_NEAR(c.clippedLabelHolder->frame().width(), 154, kTolerance);

  // A new value puts it back at the holder's edge.
  show(R"({"title": "Outro", "artist": "Band", "album": "Record"})");
  EXPECT_NEAR(c.titleLabel->frame().x(), 0, kTolerance);
}

// Row 4 outweighs everything but the required rows: a root taller or shorter
// than the content needs stretches or squeezes the button (hugging 250,
// compression resistance 750) and leaves the button row 7 below the holder.
TEST_F(LayoutTest, NinetyNineRowsGiveWayOnlyToRequiredOnes) {
  showTrack();
  const auto& c = controller->views();
  const double fitted = root->frame().height();
  const double buttonTop = c.prevButton->frame().y();
  for (const double extra : {0.0, 54.0, -16.0}) {
    SCOPED_TRACE(extra);
    window->setFrame(Rect(0, 0, kWidth, fitted + extra));
    root->layoutSubtreeIfNeeded();
    expectSpanY(*c.prevButton, {buttonTop, buttonTop + 26 + extra});
    expectSpanX(*c.prevButton, {136, 163});
  }
  // In the idle layout both 999 rows give way to the required pair: the row
  // 26 points left of the holder, its top on the slider's, above the holder.
  showIdle();
  const Rect holder = frameInRoot(*c.clippedLabelHolder);
  EXPECT_NEAR(holder.minX() - c.prevButton->frame().minX(), 26, kTolerance);
  EXPECT_NEAR(c.prevButton->frame().minY(), c.seekSlider->frame().minY(), kTolerance);
  EXPECT_LE(c.prevButton->frame().maxY(), holder.minY());
}

// The poll's switch to the idle layout moves the buttons over 0.2 s; the
// host's switch back places them at once.
TEST_F(LayoutTest, TheIdleSwitchAnimatesOnlyOnThePollsPath) {
  const auto& prev = *controller->views().prevButton;
  writeState(R"({"title": "Intro", "elapsed": "1:23", "remaining": "-2:45"})");
  advanceTo(0.5);
  layOut();
  ASSERT_NEAR(prev.frame().x(), 136, kTolerance);

  writeState("{}");
  advanceTo(1.0);
  EXPECT_NEAR(prev.frame().x(), 110, kTolerance);  // where it takes clicks, at once
  struct Moment {
    double time, shownX;
  };
  for (const Moment m : {Moment{1.0, 136}, Moment{1.05, 129.5}, Moment{1.1, 123}, Moment{1.2, 110},
                         Moment{1.5, 110}}) {
    clock->setMonotonicNow(m.time);
    EXPECT_NEAR(prev.presentationFrame().x(), m.shownX, 1e-6) << "at " << m.time;
  }
  EXPECT_FALSE(prev.isAnimatingFrame());

  writeState(R"({"title": "Intro", "elapsed": "1:23", "remaining": "-2:45"})");
  writeLastState("{}");
  controller->widgetPerformUpdateWithCompletionHandler([](notification_center::UpdateResult) {});
  root->layoutSubtreeIfNeeded();  // the platform's next layout pass
  EXPECT_NEAR(prev.frame().x(), 136, kTolerance);
  EXPECT_FALSE(prev.isAnimatingFrame());
  EXPECT_EQ(prev.presentationFrame(), prev.frame());
}

}  // namespace
}  // namespace widget_test
