/*
 * Renders small layer trees into an off-screen image and judges the compositor by three things:
 * pixels read back from the frame, the damage it reports, and how often a layer's delegate was
 * asked to draw. Each test builds a tree, renders a first frame, changes a property and renders
 * again with the same compositor, because reuse of bitmaps and of old pixels shows only between
 * frames. Layer geometry is in points while frames and damage are in device pixels, so at scale 2
 * every expected column is twice the point value. Tests with a hand-moved clock install it before
 * they add an animation, so that nothing moves between renders unless they advance it.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/quartz/Compositor.h"
#include "tests/platform/quartz/FillDelegate.h"
#include "tests/platform/quartz/ManualMediaTime.h"

using quartz::FillDelegate;
using quartz::ManualMediaTime;

using foundation::Rect;
using foundation::Size;
using quartz::BasicAnimation;
using quartz::Compositor;
using quartz::Layer;
using quartz::Transform3D;

namespace {
const QColor kRed(255, 0, 0);

// Columns of `row` that are red.
std::vector<int> redColumns(const QImage& image, int row) {
  std::vector<int> columns;
  // The match is exact, so a column blended with its neighbour or the background does not count as
  // red. The result is in ascending order, which lets callers take front() and back() as the left
  // and right edges, but only once they know it is not empty.
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixelColor(x, row) == kRed) columns.push_back(x);
  }
  return columns;
}

// A 40-point root with a masking holder over 10..30 and a label three times the holder's width, so
// the label overflows unless the mask cuts it. The delegate is a member because the label is given
// its address and must be able to reach it for as long as the scene is rendered.
struct Holder {
  Holder() {
    root->setFrame(Rect(0, 0, 40, 10));
    holder->setFrame(Rect(10, 0, 20, 10));
    holder->setMasksToBounds(true);
    label->setFrame(Rect(0, 0, 60, 10));
    label->setDelegate(&paint);
    holder->addSublayer(label);
    root->addSublayer(holder);
  }
  std::shared_ptr<Layer> root = Layer::layer();
  std::shared_ptr<Layer> holder = Layer::layer();
  std::shared_ptr<Layer> label = Layer::layer();
  FillDelegate paint{kRed};
};
}  // namespace

TEST(CompositorTest, AMovedSublayerIsCutOffByItsMaskingHolderOnBothSides) {
  ManualMediaTime time;
  Holder scene;
  // Three of the four seconds is 0.75 of the way to -40, a shift of -30. In the root the label
  // then covers -20..40, which reaches past the holder on both sides, so one frame tests both
  // cuts.
  auto pass = BasicAnimation::animationWithKeyPath("transform");
  pass->setFromValue(Transform3D::identity());
  pass->setToValue(quartz::translate(Transform3D::identity(), -40, 0, 0));
  pass->setDuration(4);
  scene.label->addAnimation(pass, "transform");
  time.advance(3);  // 30 points left: the label spans -20..30 in the holder

  Compositor compositor;
  ASSERT_TRUE(compositor.renderFrame(*scene.root, Size{40, 10}, 2.0));
  // Row 10 is a pixel row: the frame is 20 pixels high at scale 2, so this is its middle.
  const auto columns = redColumns(compositor.frame(), 10);
  ASSERT_FALSE(columns.empty());
  // The holder spans points 10..30, pixels 20..60, however far the label moved.
  EXPECT_EQ(columns.front(), 20);
  EXPECT_EQ(columns.back(), 59);

  // The clock stands still here, so the mask is the only difference from the frame before.
  // Unmasked, the label fills the whole width, pixels 0..79.
  scene.holder->setMasksToBounds(false);
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  EXPECT_EQ(redColumns(compositor.frame(), 10).front(), 0);  // -20 + 10 is off the left
  EXPECT_EQ(redColumns(compositor.frame(), 10).back(), 79);
}

TEST(CompositorTest,
     ARasterizedLayerIsBlittedWhileItMovesAndDrawnAgainOnlyWhenItsScaleOrContentChanges) {
  ManualMediaTime time;
  Holder scene;
  scene.label->setShouldRasterize(true);
  Compositor compositor;
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  EXPECT_EQ(scene.paint.draws, 1);

  auto pass = BasicAnimation::animationWithKeyPath("transform");
  pass->setToValue(Transform3D::makeTranslation(-40, 0, 0));
  pass->setDuration(1);
  scene.label->addAnimation(pass, "transform");
  int frames = 0;
  // Each step moves the label a little, so each render must produce a frame and add one to the
  // count, while the delegate's count must stay at the one draw that filled the bitmap.
  for (int i = 0; i < 60; ++i) {
    time.advance(1.0 / 60);
    frames += compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  }
  EXPECT_EQ(frames, 60);
  EXPECT_EQ(scene.paint.draws, 1) << "a moving rasterized layer is its bitmap, moved";

  scene.label->setRasterizationScale(2.0);
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  EXPECT_EQ(scene.paint.draws, 2);
  // Nothing has changed since the last render, so this one must not draw. The count of 3 below
  // therefore covers two claims: the idle render added nothing and setNeedsDisplay added exactly
  // one.
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  scene.label->setNeedsDisplay();
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  EXPECT_EQ(scene.paint.draws, 3);

  // Giving up the bitmap costs one draw (the fourth) and the invalidation after it another (the
  // fifth).
  scene.label->setShouldRasterize(false);
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  scene.label->setNeedsDisplay();
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  EXPECT_EQ(scene.paint.draws, 5) << "without a bitmap, every redraw asks the delegate";
}

namespace {
// Half a point of black at the left edge: one device pixel at scale 2.
class HairlineDelegate : public quartz::LayerDelegate {
 public:
  void drawLayer(Layer& layer, QPainter& painter, const Rect&) override {
    painter.fillRect(QRectF(0, 0, layer.bounds().width(), layer.bounds().height()), Qt::white);
    // Painted after the white, or it would be covered. In a bitmap at scale 1 the half point is
    // only half a pixel wide, so it cannot come out as solid black there.
    painter.fillRect(QRectF(0, 0, 0.5, layer.bounds().height()), Qt::black);
  }
};
}  // namespace

TEST(CompositorTest, ABitmapCachedAtScaleOneLooksSoftOnAScaleTwoScreen) {
  HairlineDelegate hairline;
  // Builds a new tree and compositor for each scale, so no bitmap from the other measurement can
  // be reused. The line layer starts at point 2, which is pixel 4 on the scale 2 frame: pixel 4
  // holds the hairline and pixel 5 the white beside it.
  auto measure = [&](double rasterizationScale) {
    auto root = Layer::layer();
    root->setFrame(Rect(0, 0, 10, 10));
    auto line = Layer::layer();
    line->setFrame(Rect(2, 0, 4, 10));
    line->setDelegate(&hairline);
    line->setShouldRasterize(true);
    line->setRasterizationScale(rasterizationScale);
    root->addSublayer(line);
    Compositor compositor;
    compositor.renderFrame(*root, Size{10, 10}, 2.0);
    return std::pair{compositor.frame().pixelColor(4, 5), compositor.frame().pixelColor(5, 5)};
  };
  const auto [sharpLine, sharpNext] = measure(2.0);
  EXPECT_EQ(sharpLine, QColor(Qt::black));
  EXPECT_EQ(sharpNext, QColor(Qt::white));
  // Sharp values would be 0 and 255. The wide margins ask only that both pixels are clearly grey,
  // without fixing how the scaling blends them.
  const auto [softLine, softNext] = measure(1.0);
  EXPECT_GT(softLine.red(), 40) << "the hairline spread over a whole point";
  EXPECT_LT(softNext.red(), 215);
}

TEST(CompositorTest, AHugeLayerIsNotCachedButDrawnOnlyWhereItsClipLetsItThrough) {
  Holder scene;
  // A 64 KiB title: hundreds of thousands of points wide.
  scene.label->setFrame(Rect(0, 0, 300000, 10));
  scene.label->setShouldRasterize(true);
  scene.label->setRasterizationScale(2.0);
  // The bitmap would need 600000 by 20 pixels at 4 bytes each, 48,000,000 bytes. The assertion
  // keeps the test meaningful if the bound is ever raised.
  ASSERT_GT(300000 * 2 * 10 * 2 * 4, static_cast<int>(Compositor::kMaxRasterBytes));
  Compositor compositor;
  // The counter is static and so shared with the compositors of other tests; only its difference
  // from this reading means anything.
  const auto cachedBefore = Compositor::rasterizations();
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  EXPECT_EQ(Compositor::rasterizations(), cachedBefore);
  EXPECT_EQ(scene.paint.draws, 1);
  EXPECT_LE(scene.paint.lastDirty.width(), 20.0) << "the holder's width, not the label's";
  EXPECT_EQ(redColumns(compositor.frame(), 10).front(), 20);
  EXPECT_EQ(redColumns(compositor.frame(), 10).back(), 59);

  // Just under the bound, the same layer is kept as a bitmap.
  scene.label->setFrame(Rect(0, 0, 100000, 10));
  // Now 200000 by 20 pixels at 4 bytes, 16,000,000 bytes, which must fit under the bound for the
  // count to rise.
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  EXPECT_EQ(Compositor::rasterizations(), cachedBefore + 1);
}

TEST(CompositorTest, OnlyWhatChangedIsRedrawnAndNothingWhenNothingChanged) {
  ManualMediaTime time;
  auto root = Layer::layer();
  root->setFrame(Rect(0, 0, 100, 20));
  FillDelegate still(kRed), moving(Qt::blue);
  auto left = Layer::layer();
  left->setFrame(Rect(0, 0, 10, 10));
  left->setDelegate(&still);
  auto right = Layer::layer();
  right->setFrame(Rect(60, 0, 10, 10));
  right->setDelegate(&moving);
  root->addSublayer(left);
  root->addSublayer(right);

  Compositor compositor;
  EXPECT_TRUE(compositor.renderFrame(*root, Size{100, 20}, 1.0));
  // Asking whether a frame is needed and trying to render one must agree, and neither may raise
  // the count of frames produced.
  EXPECT_FALSE(compositor.needsFrame(*root, Size{100, 20}, 1.0));
  EXPECT_FALSE(compositor.renderFrame(*root, Size{100, 20}, 1.0));
  EXPECT_EQ(compositor.framesProduced(), 1u);

  right->setPosition({right->position().x + 20, right->position().y});
  EXPECT_TRUE(compositor.renderFrame(*root, Size{100, 20}, 1.0));
  // The damage takes in both where the layer was (60..70) and where it is now (80..90), or the old
  // blue would stay behind. The bounding rectangle also spans the gap, hence a width of 30.
  EXPECT_EQ(compositor.lastDamage().boundingRect(), QRect(60, 0, 30, 10));
  EXPECT_EQ(still.draws, 1) << "the still layer lies outside the damage";
  EXPECT_EQ(compositor.frame().pixelColor(65, 5), compositor.backgroundColor());
  EXPECT_EQ(compositor.frame().pixelColor(85, 5), QColor(Qt::blue));
  EXPECT_EQ(compositor.frame().pixelColor(5, 5), kRed) << "kept from the frame before";

  // The rectangle is in the layer's own coordinates; with the layer now at x = 80, it comes out as
  // 80..82 in the frame.
  right->setNeedsDisplayInRect(Rect(0, 0, 2, 2));
  EXPECT_TRUE(compositor.renderFrame(*root, Size{100, 20}, 1.0));
  EXPECT_EQ(compositor.lastDamage().boundingRect(), QRect(80, 0, 2, 2));

  right->setHidden(true);
  EXPECT_TRUE(compositor.renderFrame(*root, Size{100, 20}, 1.0));
  // A hidden layer damages the area it used to cover, so that the background is painted back
  // there.
  EXPECT_EQ(compositor.lastDamage().boundingRect(), QRect(80, 0, 10, 10));
  EXPECT_EQ(compositor.frame().pixelColor(85, 5), compositor.backgroundColor());
}

TEST(CompositorTest, AVibrantLayerAddsItsLightToTheBackgroundAndAPlainOneCoversIt) {
  auto root = Layer::layer();
  root->setFrame(Rect(0, 0, 20, 10));
  FillDelegate grey(QColor(118, 118, 118));
  auto plain = Layer::layer();
  plain->setFrame(Rect(0, 0, 10, 10));
  plain->setDelegate(&grey);
  auto vibrant = Layer::layer();
  vibrant->setFrame(Rect(10, 0, 10, 10));
  vibrant->setDelegate(&grey);
  vibrant->setVibrant(true);
  root->addSublayer(plain);
  root->addSublayer(vibrant);
  Compositor compositor;
  compositor.setBackgroundColor(QColor(40, 40, 40));
  compositor.renderFrame(*root, Size{20, 10}, 1.0);
  EXPECT_EQ(compositor.frame().pixelColor(5, 5), QColor(118, 118, 118));
  // Light is added channel by channel: 40 + 118 = 158, where the plain layer simply leaves its own
  // 118.
  EXPECT_EQ(compositor.frame().pixelColor(15, 5), QColor(158, 158, 158));
}

TEST(CompositorTest, HiddenLayersAndTheirSublayersAreSkippedAndOpacityMultiplies) {
  auto root = Layer::layer();
  root->setFrame(Rect(0, 0, 10, 10));
  FillDelegate red(kRed);
  auto outer = Layer::layer();
  outer->setFrame(Rect(0, 0, 10, 10));
  auto inner = Layer::layer();
  inner->setFrame(Rect(0, 0, 10, 10));
  inner->setDelegate(&red);
  outer->addSublayer(inner);
  root->addSublayer(outer);
  Compositor compositor;
  outer->setOpacity(0.5f);
  compositor.renderFrame(*root, Size{10, 10}, 1.0);
  // The opacity is set on the outer layer, which has no content, and must reach the inner one: 255
  // * 0.5 = 127.5, with a tolerance of 1 for rounding.
  EXPECT_NEAR(compositor.frame().pixelColor(5, 5).alpha(), 128, 1);
  outer->setHidden(true);
  compositor.renderFrame(*root, Size{10, 10}, 1.0);
  EXPECT_EQ(compositor.frame().pixelColor(5, 5).alpha(), 0);
  // The second frame cleared the pixel without asking the delegate again, so hiding the outer
  // layer skipped the inner one too.
  EXPECT_EQ(red.draws, 1);
}

// A layer that does not mask may have sublayers far outside its bounds: a
// change there is drawn, though the layer's own bounds lie outside the damage.
TEST(CompositorTest, ASublayerBeyondItsUnmaskedLayersBoundsIsRedrawnWhenItAloneChanged) {
  auto root = Layer::layer();
  root->setFrame(Rect(0, 0, 100, 20));
  FillDelegate near(kRed), far(Qt::blue);
  auto parent = Layer::layer();
  parent->setFrame(Rect(0, 0, 10, 10));
  parent->setDelegate(&near);
  auto beyond = Layer::layer();
  beyond->setFrame(Rect(70, 5, 10, 10));
  beyond->setDelegate(&far);
  parent->addSublayer(beyond);
  root->addSublayer(parent);
  Compositor compositor;
  compositor.renderFrame(*root, Size{100, 20}, 1.0);
  ASSERT_EQ(compositor.frame().pixelColor(75, 10), QColor(Qt::blue));

  far.setColor(Qt::green);
  // setColor only stores the colour in the delegate; without this call the layer would not be
  // marked as changed and the old blue would stay.
  beyond->setNeedsDisplay();
  EXPECT_TRUE(compositor.renderFrame(*root, Size{100, 20}, 1.0));
  // The sublayer's own place, 70..80, does not touch its parent's 0..10, so passing over the
  // parent's subtree on the strength of the parent's bounds would lose this change.
  EXPECT_EQ(compositor.lastDamage().boundingRect(), QRect(70, 5, 10, 10));
  EXPECT_EQ(compositor.frame().pixelColor(75, 10), QColor(Qt::green));
  EXPECT_EQ(near.draws, 1) << "the parent's own content lies outside the damage";
  EXPECT_EQ(compositor.frame().pixelColor(5, 5), kRed);
}
