/*
 * Renders small view trees with renderViewToImage and checks where ink lands, through inkBounds,
 * or what the paint callbacks observed while they ran. The ink check looks at alpha alone, so the
 * two opaque colours count alike and only position and extent matter. Callbacks write into locals
 * of the test, which must therefore outlive the render.
 */
#include <gtest/gtest.h>
#include <QImage>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "tests/platform/appkit/draw_test_support.h"

using appkit::inkBounds;
using appkit::makePaintView;
using appkit::PaintView;

using appkit::Color;
using appkit::GraphicsContext;
using foundation::Rect;

namespace {
// Captures both arguments by value, so the callback can outlive the call. The rectangle is in the
// view's own coordinates, and the dirty rectangle is ignored.
auto fill(Rect rect, Color color) {
  return [rect, color](PaintView&, const Rect&) {
    color.setFill();
    appkit::rectFill(rect);
  };
}
const Color kRed = Color::colorWithDeviceRed(1, 0, 0, 1);
const Color kBlue = Color::colorWithDeviceRed(0, 0, 1, 1);
}  // namespace

TEST(DrawRenderingTest, UnflippedViewsCountYUpAndFlippedOnesDown) {
  // A one-point row at y 0 of each view: the bottom row unflipped, the top
  // row flipped; at scale 2 it covers two device rows.
  for (double scale : {1.0, 2.0}) {
    for (bool flipped : {false, true}) {
      auto view = makePaintView(Rect(0, 0, 4, 4), fill(Rect(0, 0, 4, 1), kRed), flipped);
      const QImage image = appkit::renderViewToImage(*view, scale);
      ASSERT_EQ(image.height(), 4 * scale);
      const QRect ink = inkBounds(image);
      EXPECT_EQ(ink.height(), scale) << "scale " << scale;
      // At scale 2 the image is 8 rows high: the ink starts at row 0 when flipped and at row 8 - 2
      // = 6 when not.
      EXPECT_EQ(ink.top(), flipped ? 0 : image.height() - scale) << "scale " << scale;
    }
  }
}

TEST(DrawRenderingTest, EachViewDrawsInItsOwnBoundsAtItsFrame) {
  auto root = makePaintView(Rect(0, 0, 10, 10));
  Rect seenDirty;
  auto child = makePaintView(Rect(2, 3, 4, 5), [&](PaintView& view, const Rect& dirty) {
    seenDirty = dirty;
    kBlue.setFill();
    appkit::rectFill(view.bounds());
  });
  root->addSubview(child);
  const QImage image = appkit::renderViewToImage(*root, 1.0);
  // The child's frame starts at (2, 3), but the dirty rectangle it receives starts at its own
  // origin.
  EXPECT_EQ(seenDirty, Rect(0, 0, 4, 5));
  // The frame's y of 3 is expected as three rows below the image's top although the root is
  // unflipped: flipping affects what a view draws, not where its subviews are placed.
  EXPECT_EQ(inkBounds(image), QRect(2, 3, 4, 5));
}

TEST(DrawRenderingTest, HiddenViewsAndEverythingInThemAreSkipped) {
  auto root = makePaintView(Rect(0, 0, 10, 10));
  auto hidden = makePaintView(Rect(0, 0, 5, 5), fill(Rect(0, 0, 5, 5), kRed));
  auto insideHidden = makePaintView(Rect(0, 0, 2, 2), fill(Rect(0, 0, 2, 2), kBlue));
  auto shown = makePaintView(Rect(5, 5, 5, 5), fill(Rect(0, 0, 5, 5), kBlue));
  hidden->addSubview(insideHidden);
  root->addSubview(hidden);
  root->addSubview(shown);
  // Only the outer view is hidden; the inner one keeps its own flag and must be skipped through
  // its parent.
  hidden->setHidden(true);
  const QImage image = appkit::renderViewToImage(*root, 1.0);
  EXPECT_EQ(hidden->drawCount, 0);
  EXPECT_EQ(insideHidden->drawCount, 0);
  EXPECT_EQ(inkBounds(image), QRect(5, 5, 5, 5));
}

TEST(DrawRenderingTest, SubviewsAreCutOffOnlyWhereALayerMasks) {
  for (bool clips : {false, true}) {
    auto root = makePaintView(Rect(0, 0, 20, 10));
    auto holder = makePaintView(Rect(0, 0, 10, 10));
    // Wider than its holder, as a scrolling label is.
    auto wide = makePaintView(Rect(-5, 0, 20, 10), fill(Rect(0, 0, 20, 10), kRed));
    // Comes first because the next line uses layer() without a check.
    holder->setWantsLayer(true);
    holder->layer()->setMasksToBounds(clips);
    holder->addSubview(wide);
    root->addSubview(holder);
    const QImage image = appkit::renderViewToImage(*root, 2.0);
    // The wide view spans -5 to 15 points. The image edge cuts the left part, leaving 15 points or
    // 30 pixels; masking to the holder leaves 10 points or 20 pixels. The root is 40 pixels wide,
    // so its right edge plays no part.
    EXPECT_EQ(inkBounds(image), clips ? QRect(0, 0, 20, 20) : QRect(0, 0, 30, 20))
        << "clips " << clips;
  }
}

TEST(DrawRenderingTest, AViewsOwnDrawingStaysInsideItsBounds) {
  auto view = makePaintView(Rect(0, 0, 4, 4), fill(Rect(-10, -10, 40, 40), kRed));
  auto root = makePaintView(Rect(0, 0, 10, 10));
  root->addSubview(view);
  // The fill would cover the whole 10 by 10 root, so ink of 4 by 4 shows the view's bounds cut it,
  // with no layer involved.
  EXPECT_EQ(inkBounds(appkit::renderViewToImage(*root, 1.0)), QRect(0, 0, 4, 4));
}

TEST(DrawRenderingTest, AppearanceSetWhileDrawingOneViewDoesNotReachTheNext) {
  std::vector<std::string> seen;
  auto record = [&](PaintView&, const Rect&) {
    seen.push_back(appkit::Appearance::currentAppearance()->name());
  };
  auto root = makePaintView(Rect(0, 0, 10, 10), record);
  // Records before it changes the appearance, so its own entry shows what it was given; a leak
  // would appear in the entry of the view drawn after it.
  auto darkening = makePaintView(Rect(0, 0, 5, 5), [&](PaintView& view, const Rect& dirty) {
    record(view, dirty);
    appkit::Appearance::setCurrentAppearance(
        appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantDark));
  });
  auto next = makePaintView(Rect(5, 5, 5, 5), record);
  root->addSubview(darkening);
  root->addSubview(next);

  // Clears what an earlier test may have set; the name then reads "Aqua".
  appkit::Appearance::setCurrentAppearance(nullptr);
  appkit::renderViewToImage(*root, 1.0);
  EXPECT_EQ(seen, (std::vector<std::string>{"Aqua", "Aqua", "Aqua"}));
  EXPECT_EQ(appkit::Appearance::currentAppearance()->name(), "Aqua");

  // In a window, the window's appearance is the base.
  seen.clear();
  auto window = std::make_shared<appkit::Window>();
  window->setFrame(Rect(0, 0, 10, 10));
  window->setContentView(root);
  window->setAppearance(appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantDark));
  appkit::renderViewToImage(*root, 1.0);
  EXPECT_EQ(seen, (std::vector<std::string>{"VibrantDark", "VibrantDark", "VibrantDark"}));
  // Neither the window's appearance nor the one set by the middle view remains current once the
  // render returns.
  EXPECT_EQ(appkit::Appearance::currentAppearance()->name(), "Aqua");
}

TEST(DrawRenderingTest, ContextCarriesTheScaleAndEndsWithTheRender) {
  double seenScale = 0.0;
  auto view = makePaintView(Rect(0, 0, 3, 3), [&](PaintView&, const Rect&) {
    // Read inside the callback because the context is current only during the render, as the null
    // check below shows.
    seenScale = GraphicsContext::currentContext()->backingScaleFactor();
  });
  appkit::renderViewToImage(*view, 1.5);
  EXPECT_EQ(seenScale, 1.5);
  EXPECT_EQ(GraphicsContext::currentContext(), nullptr);
}
