/*
 * Checks how a button follows the mouse, what it draws while pressed and how large it is. Mouse
 * events go straight to the button rather than through the window, and a counter set as its target
 * records each action sent. The drawing tests render the root view at scale 1, so that a pixel's
 * coordinates are also points in the view. Images of one solid colour make a single pixel enough
 * to tell which image was drawn.
 */
#include <gtest/gtest.h>
#include <QImage>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/controls/Button.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/images/Image.h"

using appkit::Button;
using appkit::Event;
using foundation::Rect;

namespace {
// One representation at scale 1.0, so 20 by 10 pixels are also 20 by 10 points, which the size and
// scaling tests rely on.
std::shared_ptr<appkit::Image> solidImage(int width, int height, QColor color) {
  QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(color);
  return std::make_shared<appkit::Image>(std::vector<appkit::Image::Representation>{{pixels, 1.0}});
}

struct Counter {
  void pressed(const appkit::Control::Sender&) { ++count; }
  int count = 0;
};

// A borderless image button as the widget makes them, at (10, 10) in a
// 100 x 100 window's content view.
struct ButtonFixture {
  ButtonFixture() {
    window->setFrame(Rect(0, 0, 100, 100));
    window->setContentView(root);
    button->setBordered(false);
    button->setImage(solidImage(20, 10, Qt::white));
    button->setAlternateImage(solidImage(20, 10, Qt::darkGray));
    // With this mask the alternate image stands in for the image while the button is highlighted;
    // another test swaps the mask to see the difference.
    button->cell()->setHighlightsBy(appkit::kContentsCellMask);
    button->setFrame(Rect(10, 10, 20, 10));
    button->setTarget(counter);
    button->setAction(&Counter::pressed);
    root->addSubview(button);
  }
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<Button> button = std::make_shared<Button>();
  std::shared_ptr<Counter> counter = std::make_shared<Counter>();
};

// The button covers x from 10 to 30 and y from 10 to 20, so (15, 15) is within it and (60, 60)
// well clear.
const foundation::Point kInside{15, 15};
const foundation::Point kOutside{60, 60};

Event event(Event::Type type, foundation::Point where) {
  return Event{type, where, 0.0};
}
}  // namespace

// One path of the pointer after a press inside the button. highlightAfterEachDrag needs an entry
// for each drag, since both are read with the same index.
struct TrackingCase {
  const char* what;
  std::vector<foundation::Point> drags;
  foundation::Point release;
  std::vector<bool> highlightAfterEachDrag;
  int actions;
};

class ButtonTrackingTest : public testing::TestWithParam<TrackingCase> {};

TEST_P(ButtonTrackingTest, HighlightFollowsThePointerAndReleaseInsideSendsOnce) {
  const auto& param = GetParam();
  ButtonFixture f;
  f.button->mouseDown(event(Event::Type::MouseDown, kInside));
  EXPECT_TRUE(f.button->isHighlighted());
  EXPECT_EQ(f.button->cell()->displayedImage(), f.button->alternateImage());
  for (std::size_t i = 0; i < param.drags.size(); ++i) {
    f.button->mouseDragged(event(Event::Type::MouseDragged, param.drags[i]));
    EXPECT_EQ(f.button->isHighlighted(), param.highlightAfterEachDrag[i]) << param.what << i;
  }
  // Neither the press nor a drag sends the action, even when the pointer has come back inside.
  EXPECT_EQ(f.counter->count, 0) << param.what;
  // The release point decides. In the case without a drag the button is still highlighted when the
  // mouse comes up outside, and yet nothing is sent.
  f.button->mouseUp(event(Event::Type::MouseUp, param.release));
  EXPECT_FALSE(f.button->isHighlighted()) << param.what;
  EXPECT_EQ(f.button->cell()->displayedImage(), f.button->image());
  EXPECT_EQ(f.counter->count, param.actions) << param.what;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ButtonTrackingTest,
    testing::Values(TrackingCase{"click", {}, kInside, {}, 1},
                    TrackingCase{"drag off and release", {kOutside}, kOutside, {false}, 0},
                    TrackingCase{"off and back on", {kOutside, kInside}, kInside, {false, true}, 1},
                    TrackingCase{"release outside without a drag", {}, kOutside, {}, 0}));

TEST(ButtonTest, PressedButtonDrawsItsAlternateImage) {
  ButtonFixture f;
  // (20, 15) is the middle of the button. Each call renders anew, so the second one shows the
  // pressed state.
  auto pixelAtCentre = [&] { return appkit::renderViewToImage(*f.root, 1.0).pixel(20, 15); };
  EXPECT_EQ(pixelAtCentre(), qRgb(255, 255, 255));
  f.button->mouseDown(event(Event::Type::MouseDown, kInside));
  EXPECT_EQ(pixelAtCentre(), QColor(Qt::darkGray).rgb());
}

TEST(ButtonTest, HighlightWithoutTheContentsMaskKeepsTheImageButDarkensIt) {
  ButtonFixture f;
  // Replaces the fixture's mask, so a press no longer switches to the alternate image.
  f.button->cell()->setHighlightsBy(appkit::kChangeGrayCellMask);
  f.button->mouseDown(event(Event::Type::MouseDown, kInside));
  EXPECT_EQ(f.button->cell()->displayedImage(), f.button->image());
  const QRgb pressed = appkit::renderViewToImage(*f.root, 1.0).pixel(20, 15);
  // The white image has red at 255, so a value under 200 shows a clear darkening.
  EXPECT_LT(qRed(pressed), 200);
  // Still opaque: the pixel is darkened, not faded towards the empty background.
  EXPECT_EQ(qAlpha(pressed), 255);
}

TEST(ButtonTest, BorderlessButtonIsAsLargeAsItsImage) {
  ButtonFixture f;
  EXPECT_EQ(f.button->intrinsicContentSize(), (foundation::Size{20, 10}));
  f.button->setBordered(true);
  // The image is unchanged, so the extra size on both axes comes from the border.
  const auto bordered = f.button->intrinsicContentSize();
  EXPECT_GT(bordered.width, 20);
  EXPECT_GT(bordered.height, 10);
}

TEST(ButtonTest, ImageScalingNoneDrawsTheImageAtItsOwnSizeCentred) {
  ButtonFixture f;
  f.button->cell()->setImageScaling(appkit::ImageScaling::None);
  // The frame becomes twice as wide and three times as high as the image, so stretching would show
  // at once.
  f.button->setFrame(Rect(10, 10, 40, 30));
  const QImage image = appkit::renderViewToImage(*f.root, 1.0);
  // 20 x 10 centred in 40 x 30 at (10, 10): from (20, 20) to (40, 30).
  EXPECT_EQ(qAlpha(image.pixel(19, 25)), 0);
  EXPECT_EQ(image.pixel(20, 20), qRgb(255, 255, 255));
  // The last pixel inside: 20 pixels from x = 20 end at 39, and 10 rows from y = 20 end at 29.
  EXPECT_EQ(image.pixel(39, 29), qRgb(255, 255, 255));
  EXPECT_EQ(qAlpha(image.pixel(40, 29)), 0);
}
