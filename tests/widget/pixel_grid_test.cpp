// The widget drawn in its window lands on the device pixel grid: every view's
// edges on whole pixels at the window's scale, and the slider's bar, at the
// slider's real place, in exact rows.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <vector>

#include "platform/appkit/ViewRendering.h"
#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

using appkit::Rect;

class PixelGridTest : public WidgetFixture {
 protected:
  // The track layout with the knob in the middle, drawn in the window at `scale`.
  void showTrackAt(double scale) {
    window->setBackingScaleFactor(scale);
    controller->updateWithValues(values(R"({"title": "Intro", "artist": "Band", "album": "Record",
                                            "elapsed": "1:23", "remaining": "-2:45",
                                            "ratio": 0.5, "playing": true})"),
                                 false, nullptr);
    layOut();
    display();
  }
  // A frame now, past the window's pace of frames.
  void display() {
    clock->setMonotonicNow(clock->monotonicNow() + 1.0);
    window->displayIfNeeded();
    ASSERT_FALSE(window->currentFrame().isNull());
  }

  // The window's pixels of one column, from the top of `rect` to its bottom.
  std::vector<QRgb> windowColumn(const Rect& rectInRoot, double x, double scale) const {
    const QImage& frame = window->currentFrame();
    std::vector<QRgb> column;
    const int px = static_cast<int>(std::floor(x * scale));
    for (int py = static_cast<int>(std::lround(rectInRoot.minY() * scale));
         py < static_cast<int>(std::lround(rectInRoot.maxY() * scale)); ++py) {
      column.push_back(frame.pixel(px, py) | 0xff000000u);
    }
    return column;
  }

  // The slider drawn by itself with its top-left on a whole pixel, over the
  // window's background: what its place in the window must show.
  std::vector<QRgb> aloneColumn(double xInSlider, double scale) const {
    const auto& slider = *controller->views().seekSlider;
    QImage image(static_cast<int>(std::lround(slider.frame().width() * scale)),
                 static_cast<int>(std::lround(slider.frame().height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(window->backgroundColor());
    {
      QPainter painter(&image);
      appkit::drawViewHierarchy(*controller->views().seekSlider, painter);
    }
    std::vector<QRgb> column;
    const int px = static_cast<int>(std::floor(xInSlider * scale));
    for (int py = 0; py < image.height(); ++py) column.push_back(image.pixel(px, py) | 0xff000000u);
    return column;
  }

  void expectEveryEdgeOnThePixelGrid(double scale) {
    const auto& c = controller->views();
    for (const auto& view :
         {c.titleLabel, c.artistLabel, c.albumLabel, c.elapsedLabel, c.remainingLabel}) {
      expectOnGrid(*view, scale);
    }
    for (const std::shared_ptr<appkit::View>& view :
         {std::shared_ptr<appkit::View>(c.seekSlider), std::shared_ptr<appkit::View>(c.albumArt),
          std::shared_ptr<appkit::View>(c.prevButton), std::shared_ptr<appkit::View>(c.playButton),
          std::shared_ptr<appkit::View>(c.nextButton), c.clippedLabelHolder}) {
      expectOnGrid(*view, scale);
    }
  }
  static void expectOnGrid(const appkit::View& view, double scale) {
    const Rect frame = frameInRoot(view);
    for (const double edge : {frame.minX(), frame.minY(), frame.maxX(), frame.maxY()}) {
      EXPECT_NEAR(edge * scale, std::round(edge * scale), 1e-9)
          << view.identifier() << " at scale " << scale;
    }
  }
};

// The constraints put the slider's top at 17.5 (the time labels 16 high, the
// slider 15, their centres a point apart); at scale 1 that edge goes to the
// pixel below, and the bar's two one-point rows are whole device rows.
TEST_F(PixelGridTest, AtScaleOneTheBarShowsItsFourGreysExactly) {
  load();
  showTrackAt(1.0);
  const Rect slider = frameInRoot(*controller->views().seekSlider);
  EXPECT_EQ(slider.minY(), 18);
  EXPECT_EQ(slider.height(), 15);
  expectEveryEdgeOnThePixelGrid(1.0);

  const auto greys = [&](double x) {
    std::vector<int> rows;
    const QRgb background = window->backgroundColor().rgb() | 0xff000000u;
    for (const QRgb pixel : windowColumn(slider, x, 1.0)) {
      if (pixel != background) rows.push_back(qRed(pixel));
    }
    return rows;
  };
  // Top to bottom: the lighter row above the darker one.
  EXPECT_EQ(greys(slider.minX() + 3), (std::vector<int>{167, 118})) << "played";
  EXPECT_EQ(greys(slider.maxX() - 3), (std::vector<int>{93, 72})) << "unplayed";
}

// At scales whose pixels do not divide a point, every edge still lands on a
// pixel, so the window shows the bar exactly as the slider draws it alone.
TEST_F(PixelGridTest, TheWindowShowsTheSliderAsItDrawsAloneAtEveryScale) {
  load();
  for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    showTrackAt(scale);
    expectEveryEdgeOnThePixelGrid(scale);
    const Rect slider = frameInRoot(*controller->views().seekSlider);
    for (const double x : {3.0, slider.width() - 3.0}) {
      const auto shown = windowColumn(slider, slider.minX() + x, scale);
      const auto alone = aloneColumn(x, scale);
      ASSERT_EQ(shown.size(), alone.size());
      // Two ways of blending a partly covered pixel may differ by a level.
      for (std::size_t row = 0; row < shown.size(); ++row) {
        EXPECT_NEAR(qRed(shown[row]), qRed(alone[row]), 1) << "x " << x << " row " << row;
      }
    }
  }
  // At scale 2 a half point is a whole pixel: the slider keeps its exact top.
  EXPECT_EQ(frameInRoot(*controller->views().seekSlider).minY(), 17.5);
}

// A window moved to a screen of another density aligns its views anew at its
// next layout pass, with nothing else changed.
TEST_F(PixelGridTest, FramesAreAlignedAgainWhenTheScaleChanges) {
  load();
  showTrackAt(2.0);
  ASSERT_EQ(frameInRoot(*controller->views().seekSlider).minY(), 17.5);
  window->setBackingScaleFactor(1.0);
  ASSERT_TRUE(root->needsLayout());
  display();
  EXPECT_EQ(frameInRoot(*controller->views().seekSlider).minY(), 18);
  window->setBackingScaleFactor(1.5);
  display();
  EXPECT_NEAR(frameInRoot(*controller->views().seekSlider).minY(), 26.0 / 1.5, 1e-12);
  expectEveryEdgeOnThePixelGrid(1.5);
}

}  // namespace
}  // namespace widget_test
