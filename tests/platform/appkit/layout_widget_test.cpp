// The widget's constraint set on stand-in views: the track and idle layouts'
// figures, switching between them, and how the two 999 rows give way.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/appkit/layout_widget_tree.h"

namespace appkit {
namespace {

using standin::frameInRoot;
using standin::WidgetTree;

// Solved edges are sums and halves of doubles, so figures worked out by hand are compared within
// this margin. Tests that compare one laid-out frame with another use exact equality instead.
constexpr double kTolerance = 1e-9;

// Two edges, not a start and a length: {32, 58} is 26 wide.
struct Span {
  double from, to;
};

// Both edges are taken in the root's coordinates, so a label inside the holder can be checked
// against the same axis as a button placed directly in the root.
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

// The order matters: the switching test reads prevButton's saved frame as index 5. The root is in
// the list so that its height is compared as well.
std::vector<std::shared_ptr<View>> allViews(const WidgetTree& t) {
  return {t.root,           t.titleLabel, t.artistLabel,       t.albumLabel, t.albumArt,
          t.prevButton,     t.playButton, t.pauseButton,       t.nextButton, t.elapsedLabel,
          t.remainingLabel, t.seekSlider, t.clippedLabelHolder};
}

TEST(LayoutWidgetTest, TrackLayoutAt320) {
  WidgetTree t = WidgetTree::make(320);
  t.layOut();

  // From the left, 32 + 26 = 58 and a gap of 6 puts the slider at 64. From the right, 320 - 19 =
  // 301, the label starts at 275, and the slider ends 6 before it at 269.
  expectSpanX(*t.elapsedLabel, {32, 58});
  expectSpanX(*t.seekSlider, {64, 269});
  expectSpanX(*t.remainingLabel, {275, 301});
  // The art starts 2 right of the elapsed label and is 86 wide, 34 to 120. A gap of 16 puts the
  // holder at 136, and it ends 30 short of the root's edge. The buttons start at the holder's left
  // and run 27, 15, 16, 15, 27.
  expectSpanX(*t.albumArt, {34, 120});
  expectSpanX(*t.clippedLabelHolder, {136, 290});
  expectSpanX(*t.prevButton, {136, 163});
  expectSpanX(*t.playButton, {178, 194});
  expectSpanX(*t.nextButton, {209, 236});
  for (const auto& label : {t.titleLabel, t.artistLabel, t.albumLabel}) {
    EXPECT_NEAR(frameInRoot(*label).minX(), 136, kTolerance) << label->identifier();
  }

  // One chain from the top: 16 + 17 + 8 = 41 for the art, 4 more for the title, then 62 + 4 = 66
  // for the artist. The album label starts at 80, one above the artist's end, because its gap is
  // -1.
  expectSpanY(*t.elapsedLabel, {16, 33});
  expectSpanY(*t.albumArt, {41, 127});
  expectSpanY(*t.titleLabel, {45, 62});
  expectSpanY(*t.artistLabel, {66, 81});
  expectSpanY(*t.albumLabel, {80, 95});
  expectSpanY(*t.clippedLabelHolder, {45, 95});
  expectSpanY(*t.prevButton, {102, 128});
  for (const auto& button : {t.playButton, t.nextButton}) {
    EXPECT_NEAR(frameInRoot(*button).midY(), frameInRoot(*t.prevButton).midY(), kTolerance);
  }
  for (const auto& label : {t.elapsedLabel, t.remainingLabel}) {
    EXPECT_NEAR(frameInRoot(*label).midY(), frameInRoot(*t.seekSlider).midY() - 1, kTolerance);
  }
  // 56 + the heights of the elapsed, title, artist and album labels and the button.
  EXPECT_NEAR(t.root->frame().height(), 56 + 17 + 17 + 15 + 15 + 26, kTolerance);

  // Track labels are placed inside the holder.
  EXPECT_NEAR(t.titleLabel->frame().x(), 0, kTolerance);
  EXPECT_NEAR(t.titleLabel->frame().y(), 0, kTolerance);
  // 17 + 4 + 15 - 1 = 35, measured from the holder's top, which is also the title's top.
  EXPECT_NEAR(t.albumLabel->frame().y(), 35, kTolerance);
}

TEST(LayoutWidgetTest, IdleLayoutAt320) {
  WidgetTree t = WidgetTree::make(320);
  t.setIdle(true);
  t.layOut();

  // The play button is centred on 160, so it spans 152 to 168; the others follow at 15 to either
  // side, which moves prevButton off the holder's left edge.
  expectSpanX(*t.prevButton, {110, 137});
  expectSpanX(*t.playButton, {152, 168});
  expectSpanX(*t.nextButton, {183, 210});
  EXPECT_NEAR(t.prevButton->frame().y(), t.seekSlider->frame().y(), kTolerance);
  // The elapsed label's centre is 16 + 8.5 = 24.5, the slider's is 1 lower at 25.5, and half its
  // height of 15 above that is 18.
  EXPECT_NEAR(t.seekSlider->frame().y(), 18, kTolerance);
  for (const auto& button : {t.playButton, t.nextButton}) {
    EXPECT_NEAR(frameInRoot(*button).midY(), frameInRoot(*t.prevButton).midY(), kTolerance);
  }
  // The slider's top, the button's height and 18 below it.
  EXPECT_NEAR(t.root->frame().height(), 18 + 26 + 18, kTolerance);

  // Row 4 gave way, not the labels: they and their holder keep their places.
  expectSpanY(*t.titleLabel, {45, 62});
  expectSpanY(*t.artistLabel, {66, 81});
  expectSpanY(*t.albumLabel, {80, 95});
  expectSpanY(*t.clippedLabelHolder, {45, 95});
  expectSpanX(*t.clippedLabelHolder, {136, 290});
  expectSpanX(*t.albumArt, {34, 120});
  expectSpanX(*t.elapsedLabel, {32, 58});
  expectSpanX(*t.remainingLabel, {275, 301});
}

// The figures that follow W, in both layouts.
TEST(LayoutWidgetTest, FiguresFollowTheWidth) {
  // In the track layout the buttons hang on the holder's left edge, so they stay put whatever W
  // is. At 250 the next button ends at 236, beyond the holder's right edge at 220, and that is
  // accepted.
  for (double w : {250.0, 320.0, 400.0}) {
    SCOPED_TRACE(w);
    WidgetTree t = WidgetTree::make(w);
    t.layOut();
    expectSpanX(*t.remainingLabel, {w - 45, w - 19});
    expectSpanX(*t.clippedLabelHolder, {136, w - 30});
    expectSpanX(*t.nextButton, {209, 236});

    t.setIdle(true);
    t.layOut();
    expectSpanX(*t.prevButton, {w / 2 - 50, w / 2 - 23});
    expectSpanX(*t.playButton, {w / 2 - 8, w / 2 + 8});
    expectSpanX(*t.nextButton, {w / 2 + 23, w / 2 + 50});
  }
}

// Frames must match to the last bit, without a tolerance, and over three rounds, so that a
// rounding difference left behind by switching rows would show.
TEST(LayoutWidgetTest, SwitchingToIdleAndBackRestoresTheTrackLayoutExactly) {
  WidgetTree t = WidgetTree::make(320);
  t.layOut();
  std::vector<Rect> track;
  for (const auto& view : allViews(t)) track.push_back(view->frame());

  for (int round = 0; round < 3; ++round) {
    t.setIdle(true);
    t.layOut();
    ASSERT_NE(t.prevButton->frame(), track[5]);  // the idle layout did move the buttons
    t.setIdle(false);
    t.layOut();
    const auto views = allViews(t);
    for (std::size_t i = 0; i < views.size(); ++i) {
      EXPECT_EQ(views[i]->frame(), track[i]) << views[i]->identifier() << " round " << round;
    }
  }
  EXPECT_NEAR(t.prevButton->frame().y() - frameInRoot(*t.clippedLabelHolder).maxY(), 7, kTolerance);
}

TEST(LayoutWidgetTest, PauseButtonLiesExactlyOnPlayButton) {
  WidgetTree t = WidgetTree::make(320);
  struct Step {
    const char* name;
    bool idle;
    double width;
  };
  // One tree goes through all the steps, so each starts from the solution before it. At 417 the
  // centre is 208.5 and the play button starts at 200.5, which checks the match on a fractional
  // position too.
  for (const Step& step : {Step{"track", false, 320}, Step{"idle", true, 320},
                           Step{"idle wide", true, 417}, Step{"track wide", false, 417}}) {
    // Only `layOut` reads the width, so it has to be set before that call.
    t.width = step.width;
    t.setIdle(step.idle);
    t.layOut();
    EXPECT_EQ(t.pauseButton->frame(), t.playButton->frame()) << step.name;
  }
}

TEST(LayoutWidgetTest, LongerTimeTextsNarrowTheSliderNotTheLabels) {
  struct Case {
    double elapsed, remaining;
  };
  for (const Case& c : {Case{26, 26}, Case{40, 26}, Case{33, 47}, Case{60, 60}}) {
    SCOPED_TRACE(testing::Message() << c.elapsed << " / " << c.remaining);
    WidgetTree t = WidgetTree::make(320);
    // Laid out once before the sizes change, so that the new sizes have to reach a tree that is
    // already solved.
    t.layOut();
    t.elapsedLabel->setIntrinsicContentSize({c.elapsed, 17});
    t.remainingLabel->setIntrinsicContentSize({c.remaining, 17});
    t.layOut();
    EXPECT_NEAR(t.elapsedLabel->frame().width(), c.elapsed, kTolerance);
    EXPECT_NEAR(t.remainingLabel->frame().width(), c.remaining, kTolerance);
    // The margins and gaps take 63, so 257 is shared: with both labels at 60 the slider keeps 137.
    EXPECT_NEAR(t.seekSlider->frame().width(), 320 - 32 - 6 - 6 - 19 - c.elapsed - c.remaining,
                kTolerance);
    expectSpanX(*t.remainingLabel, {301 - c.remaining, 301});
    EXPECT_NEAR(t.elapsedLabel->frame().x(), 32, kTolerance);
  }
}

// No row ties the title's right edge to anything, so it runs past the holder. The holder's width
// comes from the art and the root's edge, not from its labels.
TEST(LayoutWidgetTest, TrackLabelWiderThanTheHolderKeepsItsFullWidth) {
  WidgetTree t = WidgetTree::make(320);
  t.titleLabel->setIntrinsicContentSize({400, 17});
  t.layOut();
  EXPECT_NEAR(t.titleLabel->frame().width(), 400, kTolerance);
  EXPECT_NEAR(t.titleLabel->frame().x(), 0, kTolerance);
  expectSpanX(*t.clippedLabelHolder, {136, 290});
  expectSpanX(*t.prevButton, {136, 163});
}

TEST(LayoutWidgetTest, PositionConstantMovesOnlyItsLabel) {
  WidgetTree t = WidgetTree::make(320);
  t.titleLabel->setIntrinsicContentSize({400, 17});
  t.layOut();
  t.titlePositionConstraint->setConstant(-37.5);
  // Layout is asked for on the holder alone, although the changed row was added to the root; the
  // title must move all the same.
  t.clippedLabelHolder->layoutSubtreeIfNeeded();  // as the marquee does before measuring
  EXPECT_NEAR(t.titleLabel->frame().x(), -37.5, kTolerance);
  EXPECT_NEAR(t.titleLabel->frame().width(), 400, kTolerance);
  EXPECT_NEAR(t.artistLabel->frame().x(), 0, kTolerance);
  EXPECT_NEAR(t.clippedLabelHolder->frame().width(), 154, kTolerance);

  t.titlePositionConstraint->setConstant(0);
  t.root->layoutSubtreeIfNeeded();
  EXPECT_NEAR(t.titleLabel->frame().x(), 0, kTolerance);
}

// Row 4 outweighs everything but the required rows: a root taller or shorter
// than the content needs stretches or squeezes the button (hugging 250,
// compression resistance 750) and leaves the button row 7 below the holder.
TEST(LayoutWidgetTest, NinetyNineRowsGiveWayOnlyToRequiredOnes) {
  struct Case {
    double rootHeight, buttonHeight;
  };
  // The button's top stays at 102 and its bottom is 18 above the root's, so a root of 200 leaves
  // 200 - 18 - 102 = 80 and one of 130 leaves 10. 146 is the height the content asks for.
  for (const Case& c : {Case{146, 26}, Case{200, 80}, Case{130, 10}}) {
    SCOPED_TRACE(c.rootHeight);
    WidgetTree t = WidgetTree::make(320);
    // The frame is set directly because `layOut` would replace this height with the fitting one.
    t.root->setFrame(Rect(0, 0, 320, c.rootHeight));
    t.root->layoutSubtreeIfNeeded();
    expectSpanY(*t.prevButton, {102, 102 + c.buttonHeight});
    expectSpanX(*t.prevButton, {136, 163});
  }
  // In the idle layout each 999 row is off by exactly what the required rows force.
  WidgetTree t = WidgetTree::make(320);
  t.setIdle(true);
  t.layOut();
  // The holder starts at 136 and prevButton at 110, hence 26. Row 4 asks for a top of 95 + 7 = 102
  // but the button sits at 18, hence 84.
  EXPECT_NEAR(frameInRoot(*t.clippedLabelHolder).minX() - t.prevButton->frame().minX(), 26,
              kTolerance);
  EXPECT_NEAR(frameInRoot(*t.clippedLabelHolder).maxY() + 7 - t.prevButton->frame().minY(), 84,
              kTolerance);
}

}  // namespace
}  // namespace appkit
