#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>

#include "platform/appkit/AnimationContext.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/quartz/BasicAnimation.h"
#include "tests/platform/appkit/ManualTime.h"
#include "tests/platform/appkit/draw_test_support.h"

using appkit::makePaintView;
using appkit::ManualTime;
using appkit::PaintView;

using appkit::GraphicsContext;
using foundation::Rect;
using foundation::RunLoop;
using foundation::Timer;

namespace {
// A view that fills itself with its colour.
std::shared_ptr<PaintView> swatch(const Rect& frame, std::shared_ptr<QColor> color) {
  return makePaintView(frame, [color](PaintView& view, const Rect&) {
    GraphicsContext::currentContext()->graphicsPort()->fillRect(
        QRectF(0, 0, view.bounds().width(), view.bounds().height()), *color);
  });
}

// Moves `layer` `points` to the left over `seconds`, from now.
void startMove(quartz::Layer& layer, double points, double seconds) {
  auto pass = quartz::BasicAnimation::animationWithKeyPath("transform");
  pass->setToValue(quartz::Transform3D::makeTranslation(-points, 0, 0));
  pass->setDuration(seconds);
  layer.addAnimation(pass, "transform");
}

struct Shown {
  Shown() {
    window->setFrame(Rect(0, 0, 40, 20));
    window->setContentView(root);
    root->addSubview(box);
    RunLoop::deliver([] {});  // the first frame
  }
  QColor pixel(int x, int y) const { return window->currentFrame().pixelColor(x, y); }
  ManualTime time;
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<QColor> color = std::make_shared<QColor>(Qt::red);
  std::shared_ptr<PaintView> box = swatch(Rect(10, 5, 10, 10), color);
};
}  // namespace

TEST(DisplayCycleTest, AValueSetInATimerIsOnScreenBeforeTheNextTick) {
  Shown shown;
  EXPECT_EQ(shown.pixel(15, 10), QColor(Qt::red));
  int ticks = 0;
  std::vector<QColor> seenAtTick;
  Timer::schedule(
      0.5, nullptr,
      [&](Timer&) {
        seenAtTick.push_back(shown.pixel(15, 10));
        *shown.color = ++ticks == 1 ? QColor(Qt::green) : QColor(Qt::blue);
        shown.box->setNeedsDisplay(true);
      },
      true);
  shown.time.loop->advanceBy(1.0);
  EXPECT_EQ(seenAtTick, (std::vector<QColor>{QColor(Qt::red), QColor(Qt::green)}));
  EXPECT_EQ(shown.pixel(15, 10), QColor(Qt::blue));
}

TEST(DisplayCycleTest, LayoutAfterATimerComesBeforeTheFrame) {
  Shown shown;
  auto placed = swatch(Rect(), shown.color);
  placed->setTranslatesAutoresizingMaskIntoConstraints(false);
  shown.root->addSubview(placed);
  shown.root->addConstraints(appkit::LayoutConstraint::constraintsWithVisualFormat(
      "H:|-30-[v(5)]", 0, {}, {{"v", placed}}));
  shown.root->addConstraints(appkit::LayoutConstraint::constraintsWithVisualFormat(
      "V:|-0-[v(5)]", 0, {}, {{"v", placed}}));
  Timer::schedule(
      0.5, nullptr, [](Timer&) {}, false);
  shown.time.loop->advanceBy(0.5);
  EXPECT_EQ(placed->frame(), Rect(30, 0, 5, 5));
  EXPECT_EQ(shown.pixel(32, 2), QColor(Qt::red));
}

TEST(DisplayCycleTest, NothingChangingMeansNoFrameAndNoWakeUp) {
  Shown shown;
  const auto frames = shown.window->framesProduced();
  // A poll that finds nothing new, twice a second, for ten seconds.
  Timer::schedule(
      0.5, nullptr, [](Timer&) {}, true);
  shown.time.loop->advanceBy(10);
  EXPECT_EQ(shown.window->framesProduced(), frames);
  EXPECT_EQ(shown.window->frameRequests(), 0u);
  EXPECT_EQ(shown.time.loop->scheduledTimerCount(), 1u);
}

// A move of 10 points in a second reaches a new whole device pixel 10 times
// a second at scale 1 and 20 at scale 2: one frame each, from one timer.
TEST(DisplayCycleTest, AMoveIsDrawnOnceForEachDevicePixelItReachesAndStopsAfter) {
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    Shown shown;
    shown.window->setBackingScaleFactor(scale);
    shown.box->setWantsLayer(true);
    shown.time.loop->advanceBy(0.1);  // the frame at the new density
    const auto requestsBefore = shown.window->frameRequests();
    RunLoop::deliver([&] { startMove(*shown.box->layer(), 10, 1.0); });
    const auto before = shown.window->framesProduced();
    shown.time.loop->advanceBy(0.5);
    EXPECT_EQ(shown.window->framesProduced() - before, static_cast<std::uint64_t>(5 * scale));
    // 5 points left of its place: the box spans 5..15.
    EXPECT_EQ(shown.pixel(static_cast<int>(6 * scale), static_cast<int>(10 * scale)),
              QColor(Qt::red));
    EXPECT_NE(shown.pixel(static_cast<int>(16 * scale), static_cast<int>(10 * scale)),
              QColor(Qt::red));
    shown.time.loop->advanceBy(1.0);
    const auto after = shown.window->framesProduced();
    EXPECT_EQ(after - before, static_cast<std::uint64_t>(10 * scale));
    EXPECT_EQ(shown.window->frameRequests() - requestsBefore, 1u) << "one timer for the pass";
    EXPECT_EQ(shown.pixel(static_cast<int>(16 * scale), static_cast<int>(10 * scale)),
              QColor(Qt::red))
        << "back at its own place";
    shown.time.loop->advanceBy(5.0);
    EXPECT_EQ(shown.window->framesProduced(), after);
    EXPECT_EQ(shown.time.loop->scheduledTimerCount(), 0u);
  }
}

// A pass that starts just after another frame waits for the frame interval
// first, and a busy desktop's timers fire late: the steps still come from
// one repeating timer, not from a timer made anew each step.
TEST(DisplayCycleTest, APassKeepsOneTimerWhenItStartsOffStepAndItsWakeUpsComeLate) {
  Shown shown;
  shown.box->setWantsLayer(true);
  shown.time.loop->advanceBy(0.1);
  RunLoop::deliver([&] { shown.box->setNeedsDisplay(true); });  // a frame now
  shown.time.loop->advanceBy(0.005);
  const double start = shown.time.now();
  const auto requestsBefore = shown.window->frameRequests();
  const auto framesBefore = shown.window->framesProduced();
  RunLoop::deliver([&] {
    startMove(*shown.box->layer(), 10, 1.0);
    shown.box->setNeedsDisplay(true);  // too soon after the last frame
  });
  shown.time.loop->advanceBy(0.02);  // the held-back frame, on time
  for (int step = 1; step <= 5; ++step) {
    const double late = start + step * 0.1 + 0.002;
    shown.time.clock->setMonotonicNow(late);
    shown.time.loop->runUntil(late);
  }
  // The frame held back for the interval, then one for each step.
  EXPECT_EQ(shown.window->framesProduced() - framesBefore, 6u);
  EXPECT_EQ(shown.window->frameRequests() - requestsBefore, 2u)
      << "the held-back frame's wake-up, then one timer for the pass";
  EXPECT_EQ(shown.pixel(6, 10), QColor(Qt::red)) << "5 points left of its place";
}

// A move faster than 60 device pixels a second (80 at scale 4) is still
// drawn, and wakes the loop, at most 60 times a second.
TEST(DisplayCycleTest, AFastMoveComesAtMostSixtyFramesASecond) {
  Shown shown;
  shown.window->setBackingScaleFactor(4.0);
  shown.box->setWantsLayer(true);
  shown.time.loop->advanceBy(0.1);
  RunLoop::deliver([&] { startMove(*shown.box->layer(), 10, 0.5); });
  const auto before = shown.window->framesProduced();
  shown.time.loop->advanceBy(0.25);
  const auto frames = shown.window->framesProduced() - before;
  EXPECT_GE(frames, 13u);
  EXPECT_LE(frames, 16u);
}

TEST(DisplayCycleTest, AViewWithoutALayerMovingInAGroupIsDrawnOnItsWay) {
  Shown shown;
  RunLoop::deliver([&] {
    appkit::AnimationContext::runAnimationGroup([&](appkit::AnimationContext& context) {
      context.setDuration(1.0);
      context.setAllowsImplicitAnimation(true);
      shown.box->setFrame(Rect(30, 5, 10, 10));
    });
  });
  shown.time.loop->advanceBy(0.5);
  EXPECT_EQ(shown.pixel(21, 10), QColor(Qt::red));  // the box at 20..30
  EXPECT_NE(shown.pixel(15, 10), QColor(Qt::red)) << "nothing left behind";
  EXPECT_NE(shown.pixel(35, 10), QColor(Qt::red));
  shown.time.loop->advanceBy(0.6);
  EXPECT_EQ(shown.pixel(35, 10), QColor(Qt::red));
  EXPECT_NE(shown.pixel(25, 10), QColor(Qt::red));
}
