/*
 * Adds transform animations to layers under a clock set by hand and compares what the layer
 * presents with positions worked out beforehand. Where time matters, a test creates a
 * ManualMediaTime first, adds passes under a key, moves the clock and then reads the layer back,
 * so no test sleeps. The early tests cover the continuous path and the life of a pass under its
 * key; the last two give a pixel density, at which a move is drawn in steps and the layer can tell
 * when its picture changes next.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/quartz/BasicAnimation.h"
#include "platform/quartz/Layer.h"
#include "tests/platform/quartz/ManualMediaTime.h"

using quartz::ManualMediaTime;

using quartz::BasicAnimation;
using quartz::Layer;
using quartz::Transform3D;

namespace {
// Slides from the identity to `distance` points left, so a positive distance shows as a negative
// x. The speed is distance / duration: pass(100, 5) stands at -20 after one second.
std::shared_ptr<BasicAnimation> pass(double distance, double duration) {
  auto animation = BasicAnimation::animationWithKeyPath("transform");
  animation->setFromValue(Transform3D::identity());
  animation->setToValue(quartz::translate(Transform3D::identity(), -distance, 0, 0));
  animation->setDuration(duration);
  return animation;
}

// m41 is the x translation of the matrix. No scale is passed, so this reads the continuous
// position, not one stepped to device pixels.
double shownX(Layer& layer) {
  return layer.presentationTransform().m41;
}
}  // namespace

TEST(LayerAnimationTest, DefaultsAreThoseAPassReliesOn) {
  const auto animation = BasicAnimation::animationWithKeyPath("transform");
  EXPECT_EQ(animation->keyPath(), "transform");
  EXPECT_EQ(animation->duration(), BasicAnimation::kDefaultDuration);
  // Unset is not the same as identity: an end left out is filled from the layer's own transform.
  EXPECT_FALSE(animation->fromValue());
  EXPECT_FALSE(animation->toValue());
  EXPECT_THROW(BasicAnimation::animationWithKeyPath("position"), std::invalid_argument);
  const auto layer = Layer::layer();
  EXPECT_EQ(layer->rasterizationScale(), 1.0);
  EXPECT_EQ(layer->transform(), Transform3D::identity());
  EXPECT_FALSE(layer->masksToBounds());
  EXPECT_FALSE(layer->shouldRasterize());
  EXPECT_FALSE(layer->isHidden());
}

TEST(LayerAnimationTest, APassMovesLinearlyAndTheLayerReturnsToItsOwnTransformAtTheEnd) {
  ManualMediaTime time;
  auto layer = Layer::layer();
  // The y of 3 tells the layer's own transform from the identity the pass starts at, so the check
  // at the end cannot succeed by accident.
  layer->setTransform(Transform3D::makeTranslation(0, 3, 0));
  layer->addAnimation(pass(130, 6.5), "transform");  // 20 points a second
  struct Moment {
    double at;
    double x;
  };
  // Each x is -130 * at / 6.5, so 3.25 s, half the duration, gives -65.
  for (const Moment& m :
       {Moment{0.0, 0.0}, Moment{1.0, -20.0}, Moment{3.25, -65.0}, Moment{6.0, -120.0}}) {
    time.clock->setMonotonicNow(m.at);
    EXPECT_DOUBLE_EQ(shownX(*layer), m.x) << "at " << m.at;
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"transform"});
  }
  // The end is exclusive: at exactly 6.5 s the layer is home again and never shows the to value of
  // -130.
  time.clock->setMonotonicNow(6.5);
  EXPECT_EQ(layer->presentationTransform(), Transform3D::makeTranslation(0, 3, 0));
  EXPECT_EQ(layer->animationForKey("transform"), nullptr);
  EXPECT_TRUE(layer->animationKeys().empty());
  EXPECT_FALSE(layer->isAnimating());
  time.advance(10);
  EXPECT_EQ(layer->presentationTransform(), layer->transform());
}

TEST(LayerAnimationTest, AddingUnderAKeyInUseReplacesThePassWhichStartsAgainFromItsFromValue) {
  ManualMediaTime time;
  auto layer = Layer::layer();
  layer->addAnimation(pass(100, 5), "transform");
  time.advance(2.5);
  EXPECT_DOUBLE_EQ(shownX(*layer), -50);

  const auto second = pass(40, 2);
  layer->addAnimation(second, "transform");
  EXPECT_EQ(layer->animationKeys().size(), 1u);
  // The clock has not moved since the second pass was added, so it stands at its own beginning.
  EXPECT_DOUBLE_EQ(shownX(*layer), 0.0);  // from rest, not from -50
  time.advance(1);
  EXPECT_DOUBLE_EQ(shownX(*layer), -20);
  // The first pass's end (5 s after it began) no longer matters; the second's does.
  time.advance(1);
  // The clock reads 4.5 here. The first pass would have had half a second left to run, so an idle
  // layer shows that it was dropped and not merely covered.
  EXPECT_FALSE(layer->isAnimating());
  EXPECT_DOUBLE_EQ(shownX(*layer), 0.0);
}

TEST(LayerAnimationTest, TheLayerKeepsACopyOfWhatWasAdded) {
  ManualMediaTime time;
  auto layer = Layer::layer();
  const auto animation = pass(100, 10);
  layer->addAnimation(animation, "transform");
  // Either change would show if the layer shared this object: a duration of 1 would have ended the
  // pass before 5 s, and an identity to value would hold x at 0. The copy gives -100 * 5 / 10 =
  // -50.
  animation->setDuration(1);
  animation->setToValue(Transform3D::identity());
  time.advance(5);
  EXPECT_DOUBLE_EQ(shownX(*layer), -50);
  EXPECT_NE(layer->animationForKey("transform"), animation);
  EXPECT_EQ(layer->animationForKey("transform")->duration(), 10);
}

TEST(LayerAnimationTest, RemovalStopsAPassAtOnceAndAnAbsentKeyDoesNothing) {
  ManualMediaTime time;
  auto layer = Layer::layer();
  layer->addAnimation(pass(100, 5), "transform");
  // The key is only a label, and both passes animate the transform. After one second this one
  // stands at -2 and the other at -20, so x tells which of them is left.
  layer->addAnimation(pass(10, 5), "other");
  time.advance(1);
  layer->removeAnimationForKey("absent");
  EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"transform", "other"}));
  layer->removeAnimationForKey("transform");
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"other"});
  EXPECT_EQ(layer->animationForKey("transform"), nullptr);
  // Only transform passes move the layer; "other" animates the same property.
  EXPECT_DOUBLE_EQ(shownX(*layer), -2);
  layer->removeAllAnimations();
  EXPECT_EQ(layer->presentationTransform(), Transform3D::identity());
}

TEST(LayerAnimationTest, AbsentEndsStandForTheLayersOwnTransform) {
  ManualMediaTime time;
  auto layer = Layer::layer();
  layer->setTransform(Transform3D::makeTranslation(10, 0, 0));
  // With no to value the pass runs from -10 to the layer's own 10, and is at 0 halfway. Had
  // identity stood in for the missing end, x would be -5.
  auto towards = BasicAnimation::animationWithKeyPath("transform");
  towards->setFromValue(Transform3D::makeTranslation(-10, 0, 0));
  towards->setDuration(2);
  layer->addAnimation(towards, "transform");
  time.advance(1);
  EXPECT_DOUBLE_EQ(shownX(*layer), 0.0);
}

// Drawn at a density, a pass of 130.5 points over 6.525 s (20 points a
// second) stands on whole device pixels and moves one at a time: every
// 50 ms at scale 1, every 25 ms at scale 2.
TEST(LayerAnimationTest, DrawnAtADensityAPassMovesInWholeDevicePixelSteps) {
  struct Moment {
    double scale;
    double at;
    double x;           // points, as drawn
    double nextChange;  // media time
  };
  // The drawn x is the continuous one cut to whole device pixels towards the start. At scale 1,
  // 1.26 s gives -25.2, drawn as -25 until -26 is reached at 1.30 s. At scale 2, 0.03 s gives -0.6
  // points or 1.2 pixels, drawn as one pixel, -0.5. In the last row the next pixel would come at
  // 6.55 s, after the pass is over, so the end at 6.525 s is the next change.
  for (const Moment& m : {
           Moment{1.0, 0.0, 0.0, 0.05},
           Moment{1.0, 0.049, 0.0, 0.05},
           Moment{1.0, 0.05, -1.0, 0.10},
           Moment{1.0, 1.26, -25.0, 1.30},
           Moment{2.0, 0.0, 0.0, 0.025},
           Moment{2.0, 0.03, -0.5, 0.05},
           Moment{2.0, 3.2625, -65.0, 3.275},
           // The last whole pixel, then the end, where the layer is home again.
           Moment{1.0, 6.51, -130.0, 6.525},
       }) {
    SCOPED_TRACE(testing::Message() << "scale " << m.scale << " at " << m.at);
    // The rows go back in time, so each needs its own clock and a layer whose pass begins at 0.
    ManualMediaTime time;
    auto layer = Layer::layer();
    layer->addAnimation(pass(130.5, 6.525), "transform");
    time.clock->setMonotonicNow(m.at);
    EXPECT_NEAR(layer->presentationTransform(m.scale).m41, m.x, 1e-9);
    const auto change = layer->nextPresentationChangeInTree(m.scale);
    ASSERT_TRUE(change);
    EXPECT_NEAR(change->time, m.nextChange, 1e-9);
    EXPECT_NEAR(change->period, 0.05 / m.scale, 1e-9);
    // Unstepped, the same moment is on the continuous path.
    EXPECT_NEAR(layer->presentationTransform().m41, -20.0 * m.at, 1e-9);
  }
}

// Only a move is stepped; a sublayer's pass is found from its root, and a
// tree with nothing running has no next change.
TEST(LayerAnimationTest, OnlyMovesAreSteppedAndTheTreesEarliestChangeIsFound) {
  ManualMediaTime time;
  auto root = Layer::layer();
  auto child = Layer::layer();
  root->addSublayer(child);
  EXPECT_FALSE(root->nextPresentationChangeInTree(1.0));

  // No from value is set, so m11 grows from the layer's own 1 to 2 and is 1.3 at 0.3 s.
  auto grow = BasicAnimation::animationWithKeyPath("transform");
  Transform3D doubled = Transform3D::identity();
  doubled.m11 = 2.0;
  grow->setToValue(doubled);
  grow->setDuration(1.0);
  child->addAnimation(grow, "transform");
  time.clock->setMonotonicNow(0.3);
  EXPECT_NEAR(child->presentationTransform(1.0).m11, 1.3, 1e-9) << "continuous";
  const auto change = root->nextPresentationChangeInTree(1.0);
  ASSERT_TRUE(change);
  // A change due at the current time with a period of 0 means the picture differs at every moment,
  // so there is no step to wait for.
  EXPECT_EQ(change->time, 0.3) << "changes at once";
  EXPECT_EQ(change->period, 0.0);

  time.clock->setMonotonicNow(2.0);
  EXPECT_FALSE(root->nextPresentationChangeInTree(1.0));
}
