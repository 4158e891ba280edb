/*
 * Checks how views, their layers, windows and screens are tied together. A view in a window is
 * given a layer and loses it again, with a display after each change so that the layer tree and
 * the drawing catch up before they are examined. The other tests cover a layer that lives longer
 * than its view, and a view's way to its window and on to the screen's scale.
 */
#include <gtest/gtest.h>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/desktop/Screen.h"
#include "platform/appkit/desktop/Window.h"
#include "tests/platform/appkit/ManualTime.h"
#include "tests/platform/appkit/draw_test_support.h"

using appkit::makePaintView;
using appkit::ManualTime;

using appkit::View;
using foundation::Rect;

TEST(ViewLayerTest, AViewThatWantsALayerGetsOneThatItDrawsAndThatFollowsItsFrame) {
  ManualTime time;
  // Frames are paced: each display here comes a while after the last.
  auto window = std::make_shared<appkit::Window>();
  auto display = [&] {
    time.clock->advance(1.0);
    window->displayIfNeeded();
  };
  auto root = std::make_shared<View>();
  auto holder = makePaintView(Rect(10, 10, 50, 20));
  auto label = makePaintView(Rect(5, 2, 30, 10));
  holder->addSubview(label);
  root->addSubview(holder);
  window->setFrame(Rect(0, 0, 100, 50));
  window->setContentView(root);
  EXPECT_FALSE(label->wantsLayer());
  EXPECT_EQ(label->layer(), nullptr);

  label->setWantsLayer(true);
  // Fatal, because the lines below go through the layer pointer.
  ASSERT_TRUE(label->layer());
  EXPECT_EQ(label->layer()->delegate(), label.get());
  EXPECT_TRUE(root->wantsLayer()) << "a window's content view roots its layer tree";
  display();
  // Its holder has no layer, so the label's layer lies in the root's.
  EXPECT_EQ(label->layer()->superlayer(), root->layer());
  // The frame is in the root layer's coordinates, so the holder's origin is added: (10 + 5, 10 +
  // 2) = (15, 12). With the label moved to (0, 0) below, it becomes (10, 10).
  EXPECT_EQ(label->layer()->frame(), Rect(15, 12, 30, 10));
  label->setFrame(Rect(0, 0, 30, 10));
  display();
  EXPECT_EQ(label->layer()->frame(), Rect(10, 10, 30, 10));

  // Taken before the layer is dropped, so that the later count shows a new draw; how many draws
  // happen is left open.
  const int drawsBefore = label->drawCount;
  label->setWantsLayer(false);
  EXPECT_EQ(label->layer(), nullptr);
  display();
  EXPECT_TRUE(root->layer()->sublayers().empty());
  EXPECT_GT(label->drawCount, drawsBefore) << "drawn again, into the root's layer";
}

TEST(ViewLayerTest, ALayerOutlivingItsViewHasNoDelegate) {
  // Declared outside the block, so this reference keeps the layer alive once the view is gone.
  std::shared_ptr<quartz::Layer> layer;
  {
    auto view = std::make_shared<View>();
    view->setWantsLayer(true);
    layer = view->layer();
  }
  EXPECT_EQ(layer->delegate(), nullptr);
}

TEST(ViewLayerTest, WindowAndScreenAreNoneUntilThereIsOne) {
  auto view = std::make_shared<View>();
  EXPECT_EQ(view->window(), nullptr);
  auto window = std::make_shared<appkit::Window>();
  window->setContentView(view);
  EXPECT_EQ(view->window(), window);
  // A window may have no screen, and its scale factor is then 1.0.
  EXPECT_EQ(window->screen(), nullptr);
  EXPECT_EQ(window->backingScaleFactor(), 1.0);
  window->setScreen(appkit::Screen::screenWithBackingScaleFactor(2.0));
  ASSERT_TRUE(window->screen());
  EXPECT_EQ(window->screen()->backingScaleFactor(), 2.0);
  EXPECT_EQ(view->window()->backingScaleFactor(), 2.0);
  // The desktop's screens report Qt's density.
  const auto main = appkit::Screen::mainScreen();
  ASSERT_TRUE(main);
  EXPECT_EQ(main, appkit::Screen::forQScreen(main->qscreen()));
  EXPECT_EQ(main->backingScaleFactor(), main->qscreen()->devicePixelRatio());
}
