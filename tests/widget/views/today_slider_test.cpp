#include <gtest/gtest.h>
#include <QImage>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/Appearance.h"
#include "widget/views/TodaySlider.h"
#include "widget/views/TodaySliderCell.h"

namespace widget::views {

using foundation::Rect;

namespace {
// A mini TodaySlider 200 by 15 points at value 0.25 in a window of the given
// scale: knob 11 points, so the knob spans x 47.25 to 58.25 and its centre
// stands at (52.75, 7.5) with y counted up from the slider's bottom.
struct SliderScene {
  explicit SliderScene(double scale) {
    window->setFrame(Rect(0, 0, 200, 15));
    window->setBackingScaleFactor(scale);
    window->setContentView(root);
    slider->setControlSize(appkit::ControlSize::Mini);
    slider->setFrame(Rect(0, 0, 200, 15));
    slider->setDoubleValue(0.25);
    root->addSubview(slider);
    image = appkit::renderViewToImage(*root, scale);
  }
  int grey(int x, int y) const { return qRed(image.pixel(x, y)); }
  int alpha(int x, int y) const { return qAlpha(image.pixel(x, y)); }

  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<TodaySlider> slider = std::make_shared<TodaySlider>();
  QImage image;
};
}  // namespace

TEST(TodaySliderTest, EverySliderMadeGetsATodaySliderCellAndRefusesVibrancy) {
  auto slider = std::make_shared<TodaySlider>();
  EXPECT_NE(std::dynamic_pointer_cast<TodaySliderCell>(slider->cell()), nullptr);
  EXPECT_EQ(slider->cell(), slider->cell());
  EXPECT_EQ(slider->cell()->controlView(), slider);
  EXPECT_FALSE(slider->allowsVibrancy());
  // The value range is the platform's default.
  EXPECT_EQ(slider->minValue(), 0.0);
  EXPECT_EQ(slider->maxValue(), 1.0);
}

TEST(TodaySliderTest, AtStandardResolutionTheLighterRowLiesAboveTheDarker) {
  const SliderScene scene(1.0);
  // y0 = 6 counted up, so the bar's rows are image rows 8 (y 6..7) and 7 (y 7..8).
  const int left = 20, right = 150;
  EXPECT_EQ(scene.grey(left, 7), 167);
  EXPECT_EQ(scene.grey(left, 8), 118);
  EXPECT_EQ(scene.grey(right, 7), 93);
  EXPECT_EQ(scene.grey(right, 8), 72);
  for (int x : {left, right}) {
    EXPECT_EQ(scene.alpha(x, 7), 255);
    EXPECT_EQ(scene.alpha(x, 8), 255);
    EXPECT_EQ(scene.alpha(x, 6), 0) << "only two rows";
    EXPECT_EQ(scene.alpha(x, 9), 0) << "only two rows";
  }
}

TEST(TodaySliderTest, AtHighResolutionTheBarIsTwoGradientsFiveDevicePixelsHigh) {
  const SliderScene scene(2.0);
  // y0 = 6, height 2.5: from 6 to 8.5 counted up, image rows 13 to 17 at 2x.
  const int left = 40, right = 300;
  for (int x : {left, right}) {
    EXPECT_EQ(scene.alpha(x, 12), 0);
    EXPECT_EQ(scene.alpha(x, 18), 0);
    for (int row = 13; row <= 17; ++row) EXPECT_EQ(scene.alpha(x, row), 255) << row;
  }
  // Each device row samples the five-colour gradient at its centre: 0.1,
  // 0.3, 0.5, 0.7 and 0.9 of the way from the top.
  const double played[] = {145.4, 180.8, 176.0, 180.8, 145.4};
  const double unplayed[] = {83.8, 99.4, 97.0, 98.6, 85.2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(scene.grey(left, 13 + i), played[i], 2.5) << "played row " << i;
    EXPECT_NEAR(scene.grey(right, 13 + i), unplayed[i], 2.5) << "unplayed row " << i;
  }
}

TEST(TodaySliderTest, KnobIsDrawnInAquaWhateverTheWindowsAppearance) {
  // The cell makes Aqua current before the knob is drawn; Aqua's knob is white.
  for (double scale : {1.0, 2.0}) {
    SliderScene reference(scale);
    reference.window->setAppearance(
        appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantDark));
    const QImage image = appkit::renderViewToImage(*reference.root, scale);
    const QRgb knobCentre =
        image.pixel(static_cast<int>(52.75 * scale), static_cast<int>(4 * scale));
    EXPECT_EQ(knobCentre, qRgb(255, 255, 255)) << scale;
  }
}

TEST(TodaySliderTest, ASliderInNoWindowDrawsTheStandardBarEvenIntoADenseImage) {
  // No window means a backing scale factor of 0: the four one-point fills,
  // here two device rows each.
  auto root = std::make_shared<appkit::View>();
  root->setFrame(Rect(0, 0, 200, 15));
  auto slider = std::make_shared<TodaySlider>();
  slider->setControlSize(appkit::ControlSize::Mini);
  slider->setFrame(Rect(0, 0, 200, 15));
  slider->setDoubleValue(0.25);
  root->addSubview(slider);
  const QImage image = appkit::renderViewToImage(*root, 2.0);
  // y0 = 6 counted up: the lower row covers image rows 16 and 17, the upper 14 and 15.
  for (int row : {14, 15}) {
    EXPECT_EQ(qRed(image.pixel(40, row)), 167) << row;
    EXPECT_EQ(qRed(image.pixel(300, row)), 93) << row;
  }
  for (int row : {16, 17}) {
    EXPECT_EQ(qRed(image.pixel(40, row)), 118) << row;
    EXPECT_EQ(qRed(image.pixel(300, row)), 72) << row;
  }
}

}  // namespace widget::views
