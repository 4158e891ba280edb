/*
 * Checks that a view's answer to allowsVibrancy decides whether its colours are blended with the
 * window's background. Two sliders that draw the same grey bar share one window, one refusing and
 * one allowing it, and single pixels of the finished frame are compared.
 */
#include <gtest/gtest.h>

#include "platform/appkit/controls/Slider.h"
#include "platform/appkit/controls/SliderCell.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/foundation/RunLoop.h"
#include "tests/platform/appkit/ManualTime.h"

using appkit::ManualTime;

using foundation::Rect;

namespace {
const QColor kPlayed(118, 118, 118);

// A bar of one fixed grey across the whole track, as the seek slider's is.
class GreyBarCell : public appkit::SliderCell {
 public:
  // Takes only x and width from the given rectangle; the fixed rows 0 to 4 let the test know which
  // pixels to read.
  void drawBarInside(const Rect& rect, bool) override {
    appkit::Color::colorWithDeviceRed(118 / 255.0f, 118 / 255.0f, 118 / 255.0f, 1.0f).setFill();
    appkit::rectFill(Rect(rect.x(), 0, rect.width(), 4));
  }
  void drawKnob(const Rect&) override {}
};

class GreySlider : public appkit::Slider {
 public:
  explicit GreySlider(bool vibrant) : vibrant_(vibrant) {}
  bool allowsVibrancy() const override { return vibrant_; }
  // A base class constructor cannot reach this override, so the grey cell depends on the cell
  // being made after construction.
  CellFactory cellClass() const override {
    return [] { return std::shared_ptr<appkit::Cell>(std::make_shared<GreyBarCell>()); };
  }

 private:
  bool vibrant_;
};
}  // namespace

TEST(VibrancyTest, ASliderThatRefusesVibrancyReachesTheFrameInItsOwnGreys) {
  ManualTime time;
  auto window = std::make_shared<appkit::Window>();
  window->setFrame(Rect(0, 0, 100, 40));
  window->setBackingScaleFactor(2.0);
  auto root = std::make_shared<appkit::View>();
  window->setContentView(root);
  auto refusing = std::make_shared<GreySlider>(false);
  refusing->setFrame(Rect(0, 0, 100, 15));
  auto vibrant = std::make_shared<GreySlider>(true);
  vibrant->setFrame(Rect(0, 20, 100, 15));
  root->addSubview(refusing);
  root->addSubview(vibrant);
  EXPECT_TRUE(appkit::Slider().allowsVibrancy()) << "a plain slider blends";
  // A fully clear background would have no light to add to the vibrant bar.
  ASSERT_GT(window->backgroundColor().alpha(), 0);

  foundation::RunLoop::deliver([] {});
  const QImage& frame = window->currentFrame();
  ASSERT_FALSE(frame.isNull());
  // The bar's rows lie at the bottom of each slider (unflipped), 4 points high.
  const QColor unaltered = frame.pixelColor(100, 2 * 13);
  // A bar covers 11 to 15 points below its slider's top. The middle, 13, is pixel row 26 at scale
  // 2; this slider lies 20 points lower, so 33 gives row 66. Column 100 is halfway across the 200
  // pixels.
  const QColor blended = frame.pixelColor(100, 2 * 33);
  EXPECT_EQ(unaltered, kPlayed);
  EXPECT_GT(blended.red(), kPlayed.red()) << "lit by the background behind it";
  const QColor elsewhere = frame.pixelColor(100, 2 * 5);
  EXPECT_EQ(elsewhere.alpha(), window->backgroundColor().alpha()) << "the background elsewhere";
  EXPECT_NEAR(elsewhere.red(), window->backgroundColor().red(), 1);
}
