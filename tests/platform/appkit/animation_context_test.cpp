/*
 * Checks that a frame changed by layout inside an animation group moves over the group's duration,
 * and that it jumps otherwise. A scene changes one constraint and runs layout; the tests then
 * advance a manual clock and compare the model frame, which changes at once, with the presentation
 * frame, which travels. ManualTime has to be in place before the scene so that both run on the
 * same clock. The last test covers the settings of nested groups alone and needs no scene.
 */
#include <gtest/gtest.h>

#include "platform/appkit/AnimationContext.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "tests/platform/appkit/ManualTime.h"
#include "tests/platform/appkit/draw_test_support.h"

using appkit::ManualTime;
using appkit::PaintView;

using appkit::AnimationContext;
using appkit::LayoutAttribute;
using appkit::LayoutConstraint;
using appkit::LayoutRelation;
using appkit::View;
using foundation::Rect;

namespace {
// A root 100 wide with one 10 by 10 button whose left edge a constraint
// places, as the idle switch moves the transport buttons.
struct Scene {
  explicit Scene(bool buttonHasLayer) {
    root->setFrame(Rect(0, 0, 100, 20));
    // Otherwise the button's own frame would also be turned into constraints, which would compete
    // with the four pinned below.
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (buttonHasLayer) button->setWantsLayer(true);
    root->addSubview(button);
    // Width and height have no second item, so the constant is the size itself; left and top are
    // offsets from the same edge of the root.
    auto pin = [&](LayoutAttribute attribute, double constant) {
      auto c = LayoutConstraint::constraintWithItem(
          button, attribute, LayoutRelation::Equal,
          attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height ? nullptr
                                                                                      : root,
          attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height
              ? LayoutAttribute::NotAnAttribute
              : attribute,
          1.0, constant);
      root->addConstraint(c);
      return c;
    };
    left = pin(LayoutAttribute::Left, 0);
    pin(LayoutAttribute::Top, 5);
    pin(LayoutAttribute::Width, 10);
    pin(LayoutAttribute::Height, 10);
    // Laid out outside any group, so the button stands at (0, 5, 10, 10) at once and later moves
    // have a settled start.
    root->layoutSubtreeIfNeeded();
  }
  // Changing the constant moves nothing by itself. The layout pass sets the frame, so it must run
  // inside the group, after the duration and the permission to animate are set.
  void moveAnimated(double to, double duration, std::function<void()> done = nullptr) {
    left->setConstant(to);
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
          context.setDuration(duration);
          context.setAllowsImplicitAnimation(true);
          root->layoutSubtreeIfNeeded();
        },
        std::move(done));
  }
  std::shared_ptr<View> root = std::make_shared<View>();
  std::shared_ptr<PaintView> button = std::make_shared<PaintView>();
  std::shared_ptr<LayoutConstraint> left;
};
}  // namespace

TEST(AnimationContextTest, LayoutInsideAGroupMovesAViewOverTheDurationWithOrWithoutALayer) {
  for (bool hasLayer : {false, true}) {
    ManualTime time;
    Scene scene(hasLayer);
    int completions = 0;
    scene.moveAnimated(60, 0.2, [&] { ++completions; });
    EXPECT_EQ(scene.button->frame(), Rect(60, 5, 10, 10)) << "the model frame is there at once";
    EXPECT_EQ(scene.button->presentationFrame(), Rect(0, 5, 10, 10));
    // Half of the 0.2 s has passed, so x is half of 60.
    time.loop->advanceBy(0.1);
    EXPECT_EQ(scene.button->presentationFrame(), Rect(30, 5, 10, 10)) << "halfway";
    EXPECT_TRUE(scene.button->isAnimatingFrame());
    EXPECT_EQ(completions, 0);
    // Clicks go by the model frame, also while the view is on its way.
    EXPECT_EQ(scene.root->hitTest({65, 10}), scene.button);
    // x = 35 lies in the button as shown, 30 to 40, but outside its model frame, 60 to 70.
    EXPECT_NE(scene.root->hitTest({35, 10}), scene.button);
    time.loop->advanceBy(0.1);
    EXPECT_EQ(scene.button->presentationFrame(), Rect(60, 5, 10, 10));
    EXPECT_FALSE(scene.button->isAnimatingFrame());
    EXPECT_EQ(completions, 1);
    // Time runs on well past the end to show that the handler is not called again.
    time.loop->advanceBy(5);
    EXPECT_EQ(completions, 1) << "once";
  }
}

TEST(AnimationContextTest, OutsideAGroupOrWithoutImplicitAnimationFramesChangeAtOnce) {
  ManualTime time;
  Scene scene(false);
  scene.left->setConstant(60);
  scene.root->layoutSubtreeIfNeeded();
  EXPECT_EQ(scene.button->presentationFrame(), Rect(60, 5, 10, 10));

  scene.left->setConstant(20);
  int completions = 0;
  AnimationContext::runAnimationGroup(
      [&](AnimationContext& context) {
        context.setDuration(0.2);  // implicit animation not allowed
        // The context handed to the group is the current one itself, not a copy, so settings made
        // on it count for the layout below.
        EXPECT_EQ(&AnimationContext::currentContext(), &context);
        scene.root->layoutSubtreeIfNeeded();
      },
      [&] { ++completions; });
  EXPECT_EQ(scene.button->presentationFrame(), Rect(20, 5, 10, 10));
  EXPECT_EQ(completions, 1) << "nothing animated: the handler runs at once";
  // Once the group has ended, implicit animation is off again for whatever follows.
  EXPECT_FALSE(AnimationContext::currentContext().animatesImplicitly());
}

TEST(AnimationContextTest, AFrameSetOutsideAGroupEndsAMoveAndANewMoveStartsWhereTheViewIsShown) {
  ManualTime time;
  Scene scene(false);
  scene.moveAnimated(60, 0.2);
  time.loop->advanceBy(0.1);
  scene.moveAnimated(0, 0.2);  // back from 30, not from 60
  time.loop->advanceBy(0.1);
  // Halfway from 30 to 0. A move begun at the model frame's 60 would stand at 30 here.
  EXPECT_EQ(scene.button->presentationFrame(), Rect(15, 5, 10, 10));
  // The second move still has 0.1 s to go; this layout outside a group has to cut it short instead
  // of leaving it to run on.
  scene.left->setConstant(80);
  scene.root->layoutSubtreeIfNeeded();
  EXPECT_EQ(scene.button->presentationFrame(), Rect(80, 5, 10, 10));
}

TEST(AnimationContextTest, GroupsNestAndEachHasItsOwnSettings) {
  AnimationContext::runAnimationGroup([](AnimationContext& outer) {
    outer.setDuration(0.5);
    AnimationContext::runAnimationGroup([&](AnimationContext& inner) {
      // The inner group starts from the default duration, not from the outer group's 0.5.
      EXPECT_EQ(inner.duration(), AnimationContext::kDefaultDuration);
      inner.setAllowsImplicitAnimation(true);
    });
    EXPECT_EQ(&AnimationContext::currentContext(), &outer);
    // What the inner group allowed ends with it and does not leak into the outer one.
    EXPECT_FALSE(outer.allowsImplicitAnimation());
  });
}
