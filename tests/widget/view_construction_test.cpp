// What viewDidLoad builds, and when the widget's timers fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/appkit/drawing/Appearance.h"
#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

// Adds nothing to WidgetFixture. It only gives these tests a suite name of their own, while the
// controller, root view and run loop they use come from the base.
class ViewConstructionTest : public WidgetFixture {};

TEST_F(ViewConstructionTest, BuildsTheViewTree) {
  load();
  const auto& c = controller->views();
  // The order of this list carries no meaning, since the check below compares sets. What the
  // holder contains is checked separately, because the three track labels sit inside it and not
  // directly in the root.
  const std::vector<std::shared_ptr<appkit::View>> inRoot = {
      c.albumArt,     c.prevButton, c.playButton,     c.pauseButton,       c.nextButton,
      c.elapsedLabel, c.seekSlider, c.remainingLabel, c.clippedLabelHolder};
  EXPECT_EQ(std::set(root->subviews().begin(), root->subviews().end()),
            std::set(inRoot.begin(), inRoot.end()));
  // A set collapses duplicates, so the comparison above would still pass if a view were added
  // twice. The count of 9 rules that out.
  EXPECT_EQ(root->subviews().size(), 9u);
  // Order does count here: the vector comparison expects title, album, artist, although the
  // constraints stack them on screen as title, artist, album.
  EXPECT_EQ(c.clippedLabelHolder->subviews(), (std::vector<std::shared_ptr<appkit::View>>{
                                                  c.titleLabel, c.albumLabel, c.artistLabel}));

  for (const auto& view : inRoot) EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
  // These labels are children of the holder, so the loop over the root's subviews does not reach
  // them.
  for (const auto& label : {c.titleLabel, c.albumLabel, c.artistLabel}) {
    EXPECT_FALSE(label->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(label->stringValue(), "");
  }
  // The pause button is pinned to all four edges of the play button, so the two occupy the same
  // spot. Before any state arrives the play button is the one showing.
  EXPECT_TRUE(c.pauseButton->isHidden());
  for (const auto& view : inRoot) {
    if (view != c.pauseButton) {
      EXPECT_FALSE(view->isHidden()) << view->identifier();
    }
  }
  // The track layout, with every label at the holder's left edge.
  EXPECT_TRUE(showsTrackLayout());
  for (const auto& constraint :
       {c.titlePositionConstraint, c.artistPositionConstraint, c.albumPositionConstraint}) {
    // An active constraint with constant 0 reads as label.left == holder.left + 0, which is the
    // unshifted position.
    EXPECT_TRUE(constraint->isActive());
    EXPECT_EQ(constraint->constant(), 0);
  }
}

// Keeps the constraints in the order the view holds them, so comparing the result with a list
// checks each row's text and its place at once.
std::vector<std::string> descriptions(const appkit::View& view) {
  std::vector<std::string> texts;
  for (const auto& constraint : view.constraints()) texts.push_back(constraint->description());
  return texts;
}

// The rows in their order, each format row as the constraints it yields.
TEST_F(ViewConstructionTest, InstallsTheRowsInOrderOnTheRootView) {
  load();
  // The expected rows spell the root view as "root", so the identifier has to be set before the
  // descriptions are read.
  root->setIdentifier("root");
  // Left to right, the rows resolve like this: elapsedLabel starts at 32, albumArt at 34 and ends
  // at 34 + 86 = 120, the holder starts at 136, and prevButton lines up with it. playButton
  // follows at 136 + 27 + 15 = 178 and nextButton at 178 + 16 + 15 = 209. The two rows marked @999
  // sit just below the required priority of 1000, so they can give way when a required row
  // conflicts with them.
  const std::vector<std::string> track = {
      "albumArt.width == 86",
      "clippedLabelHolder.leading == albumArt.trailing + 16",
      "root.trailing == clippedLabelHolder.trailing + 30",
      "titleLabel.top == albumArt.top + 4",
      "artistLabel.top == titleLabel.bottom + 4",
      "albumLabel.top == artistLabel.bottom - 1",
      "prevButton.top == clippedLabelHolder.bottom + 7 @999",
      "root.bottom == prevButton.bottom + 18",
      "prevButton.width == 27",
      "playButton.leading == prevButton.trailing + 15",
      "playButton.width == 16",
      "nextButton.leading == playButton.trailing + 15",
      "nextButton.width == 27",
      "playButton.centerY == prevButton.centerY",
      "nextButton.centerY == playButton.centerY",
      "pauseButton.left == playButton.left",
      "pauseButton.right == playButton.right",
      "pauseButton.bottom == playButton.bottom",
      "pauseButton.top == playButton.top",
      "elapsedLabel.top == root.top + 16",
      "albumArt.top == elapsedLabel.bottom + 8",
      "albumArt.height == 86",
      "albumArt.left == elapsedLabel.left + 2",
      "elapsedLabel.leading == root.leading + 32",
      "seekSlider.leading == elapsedLabel.trailing + 6",
      "remainingLabel.leading == seekSlider.trailing + 6",
      "root.trailing == remainingLabel.trailing + 19",
      "elapsedLabel.centerY == seekSlider.centerY - 1",
      "remainingLabel.centerY == seekSlider.centerY - 1",
      "titleLabel.left == clippedLabelHolder.left",
      "artistLabel.left == clippedLabelHolder.left",
      "albumLabel.left == clippedLabelHolder.left",
      "clippedLabelHolder.top == titleLabel.top",
      "clippedLabelHolder.bottom == albumLabel.bottom",
      "clippedLabelHolder.left == prevButton.left @999",
  };
  EXPECT_EQ(descriptions(*root), track);
  const auto& c = controller->views();
  // The stored pointers must be the very objects installed on the root, not equal copies. Indexes
  // 29 to 31 are the title, artist and album ".left" rows counted from zero, so a row inserted
  // above them in the list moves these numbers too.
  EXPECT_EQ(c.titlePositionConstraint, root->constraints()[29]);
  EXPECT_EQ(c.artistPositionConstraint, root->constraints()[30]);
  EXPECT_EQ(c.albumPositionConstraint, root->constraints()[31]);
  EXPECT_EQ(c.buttonsOnTopConstraint->description(), "seekSlider.top == prevButton.top");
  EXPECT_EQ(c.buttonsCenteredConstraint->description(), "playButton.centerX == root.centerX");
  // Both constraints exist after loading but are switched off, which is why neither appears in the
  // track list.
  EXPECT_FALSE(c.buttonsOnTopConstraint->isActive());
  EXPECT_FALSE(c.buttonsCenteredConstraint->isActive());

  // The idle layout puts both back on the root view, in the order switched.
  controller->updateWithValues(std::nullopt, false, nullptr);
  // Going idle removes none of the track rows. The two extra constraints are appended at the end,
  // so the indexes used above stay valid.
  std::vector<std::string> idle = track;
  idle.push_back("seekSlider.top == prevButton.top");
  idle.push_back("playButton.centerX == root.centerX");
  EXPECT_EQ(descriptions(*root), idle);
}

TEST_F(ViewConstructionTest, StylesTheViews) {
  load();
  const auto& c = controller->views();
  using appkit::Color;
  // In the dark look, and so in a window that has no look of its own.
  const auto grey = [](int level) { return Color::colorWithDeviceWhite(level / 255.0f, 1.0f); };
  // Each label colour is resolved in both appearances and must come out the same, which shows that
  // the text does not fall back to a dark-on-light colour under Aqua.
  const auto dark = appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantDark);
  const auto aqua = appkit::Appearance::appearanceNamed(appkit::kAppearanceNameAqua);
  struct Label {
    std::shared_ptr<appkit::TextField> label;
    double size;
    Color color;
  };
  for (const Label& l :
       {Label{c.titleLabel, 13.5, grey(238)}, Label{c.artistLabel, 12.5, grey(238)},
        Label{c.albumLabel, 12.5, grey(139)}}) {
    EXPECT_FALSE(l.label->isBezeled());
    EXPECT_FALSE(l.label->isBordered());
    EXPECT_FALSE(l.label->isEditable());
    EXPECT_FALSE(l.label->drawsBackground());
    // Exact comparison is fine here because 13.5 and 12.5 have exact binary representations.
    EXPECT_EQ(l.label->font().pointSize(), l.size);
    // An assertion, not an expectation, because the next lines dereference the colour.
    ASSERT_TRUE(l.label->textColor());
    EXPECT_EQ(l.label->textColor()->resolvedIn(*dark), l.color);
    EXPECT_EQ(l.label->textColor()->resolvedIn(*aqua), l.color);
  }
  EXPECT_EQ(c.titleLabel->font().fontName(), "HelveticaNeue-Medium");
  EXPECT_EQ(c.artistLabel->font(), appkit::Font::systemFontOfSize(12.5));

  for (const auto& label : {c.elapsedLabel, c.remainingLabel}) {
    EXPECT_FALSE(label->isBezeled());
    EXPECT_FALSE(label->isBordered());
    EXPECT_FALSE(label->isEditable());
    using appkit::LayoutConstraintOrientation;
    // At 1000 for both hugging and compression resistance, the time labels keep their natural
    // width. The slider between them hugs at only 250, so it is the one that stretches.
    EXPECT_EQ(label->contentHuggingPriorityForOrientation(LayoutConstraintOrientation::Horizontal),
              1000);
    EXPECT_EQ(label->contentCompressionResistancePriorityForOrientation(
                  LayoutConstraintOrientation::Horizontal),
              1000);
  }

  EXPECT_EQ(c.albumArt->imageScaling(), appkit::ImageScaling::ProportionallyUpOrDown);
  struct ButtonCase {
    std::shared_ptr<appkit::Button> button;
    const char* image;
    appkit::ImageScaling scaling;
  };
  // Each image name also yields the pressed image by adding a suffix: "ncprev" is paired with
  // "ncprev_pushed".
  for (const ButtonCase& b :
       {ButtonCase{c.prevButton, "ncprev", appkit::ImageScaling::ProportionallyDown},
        ButtonCase{c.playButton, "ncplay", appkit::ImageScaling::None},
        ButtonCase{c.pauseButton, "ncpause", appkit::ImageScaling::None},
        ButtonCase{c.nextButton, "ncnext", appkit::ImageScaling::ProportionallyDown}}) {
    SCOPED_TRACE(b.image);
    EXPECT_FALSE(b.button->isBordered());
    EXPECT_EQ(b.button->image(), appkit::Image::imageNamed(b.image));
    EXPECT_EQ(b.button->alternateImage(),
              appkit::Image::imageNamed(std::string(b.image) + "_pushed"));
    // If the lookup by name found nothing, both sides of the image comparison above would be null
    // and still match, so this line proves that the image exists.
    EXPECT_NE(b.button->image(), nullptr);
    // With the contents mask, pressing the button swaps in its alternate image.
    EXPECT_EQ(b.button->cell()->highlightsBy(), appkit::kContentsCellMask);
    EXPECT_EQ(b.button->cell()->imageScaling(), b.scaling);
    EXPECT_EQ(b.button->target(), controller);
  }

  // The track labels draw into rasterized layers inside a holder that masks.
  for (const auto& label : {c.titleLabel, c.artistLabel, c.albumLabel}) {
    // Has to hold before the layer is dereferenced, so a failure stops the test here.
    ASSERT_TRUE(label->wantsLayer());
    EXPECT_TRUE(label->layer()->shouldRasterize());
    EXPECT_FALSE(label->layer()->masksToBounds());
  }
  ASSERT_TRUE(c.clippedLabelHolder->wantsLayer());
  EXPECT_TRUE(c.clippedLabelHolder->layer()->masksToBounds());
  EXPECT_FALSE(c.clippedLabelHolder->layer()->shouldRasterize());
  // The views have different static types, and a braced list in a range loop needs one element
  // type, hence the explicit conversions to the base pointer.
  for (const std::shared_ptr<appkit::View>& view :
       {std::shared_ptr<appkit::View>(c.elapsedLabel),
        std::shared_ptr<appkit::View>(c.remainingLabel),
        std::shared_ptr<appkit::View>(c.seekSlider), std::shared_ptr<appkit::View>(c.albumArt),
        std::shared_ptr<appkit::View>(c.prevButton)}) {
    EXPECT_FALSE(view->wantsLayer()) << view->identifier();
  }

  // A continuous slider sends its action while the knob is being dragged, not just on release.
  EXPECT_TRUE(c.seekSlider->isContinuous());
  EXPECT_EQ(c.seekSlider->controlSize(), appkit::ControlSize::Mini);
  EXPECT_EQ(c.seekSlider->minValue(), 0.0);
  EXPECT_EQ(c.seekSlider->maxValue(), 1.0);
  EXPECT_EQ(c.seekSlider->target(), controller);
  EXPECT_EQ(c.seekSlider->contentHuggingPriorityForOrientation(
                appkit::LayoutConstraintOrientation::Horizontal),
            250);
}

TEST_F(ViewConstructionTest, ThePollRunsEveryHalfSecond) {
  // The file is in place before loading, yet the title is still empty at 0.49, so the text first
  // appears with the tick at 0.5.
  writeState(R"({"title": "A"})");
  load();
  struct Step {
    double time;
    const char* writeTitle;  // null: leave the file
    const char* shown;
  };
  // Each new title is written between two ticks and must stay unseen until the next one: B goes in
  // on the step to 0.6, A still shows at 0.99, and B appears at 1.0.
  for (const Step step : {Step{0.49, nullptr, ""}, Step{0.5, nullptr, "A"}, Step{0.6, "B", "A"},
                          Step{0.99, nullptr, "A"}, Step{1.0, nullptr, "B"}, Step{1.1, "C", "B"},
                          Step{1.49, nullptr, "B"}, Step{1.5, nullptr, "C"}}) {
    // The pieces join into a small JSON object, for example {"title": "B"}. The write comes before
    // the clock moves, so a tick reached by this step would already see the new file.
    if (step.writeTitle) writeState(std::string(R"({"title": ")") + step.writeTitle + "\"}");
    advanceTo(step.time);
    EXPECT_EQ(controller->views().titleLabel->stringValue(), step.shown) << "at " << step.time;
  }
}

TEST_F(ViewConstructionTest, StartScrollingRunsOnceAtOneSecond) {
  writeState(R"({"title": "A", "artist": "B", "album": "C"})");
  load();
  // Compared with the count of 2 after one second, this shows that exactly one timer has left the
  // loop by then.
  EXPECT_EQ(loop->scheduledTimerCount(), 3u);
  advanceTo(0.5);
  // Unchanged values are left alone by the poll, so only startScrolling
  // puts the stored ones back.
  controller->views().titleLabel->setStringValue("hand-set");
  // The poll has already shown the title at 0.5, so the marker text set by hand has to survive up
  // to just before the one-second mark.
  advanceTo(0.99);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), "hand-set");
  advanceTo(1.0);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), "A");
  EXPECT_EQ(loop->scheduledTimerCount(), 2u);
  // The marker goes in again after the one-shot has fired. If it survives until 10.0, through many
  // more half-second ticks, nothing has restored the stored title a second time.
  controller->views().titleLabel->setStringValue("hand-set");
  advanceTo(10.0);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), "hand-set");
}

}  // namespace
}  // namespace widget_test
