/*
 * Checks a layer's geometry, its place in the tree and its record of what must be redrawn. Frame,
 * bounds and position are views of one geometry, a layer sits under at most one superlayer, and
 * dirty areas build up until the compositor draws the tree.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/quartz/Compositor.h"
#include "platform/quartz/Layer.h"

using foundation::Point;
using foundation::Rect;
using quartz::Layer;

TEST(LayerTreeTest, FramePositionAndBoundsAgree) {
  auto layer = Layer::layer();
  layer->setFrame(Rect(10, 20, 100, 40));
  EXPECT_EQ(layer->bounds(), Rect(0, 0, 100, 40));
  // Position is the centre of the frame: 10 + 100 / 2 = 60 and 20 + 40 / 2 = 40. Setting it later
  // moves the frame and keeps the size.
  EXPECT_EQ(layer->position(), (Point{60, 40}));
  layer->setPosition(Point{50, 20});
  EXPECT_EQ(layer->frame(), Rect(0, 0, 100, 40));
}

TEST(LayerTreeTest, ASublayerHasOneSuperlayerAndMovesBetweenThem) {
  auto a = Layer::layer();
  auto b = Layer::layer();
  auto child = Layer::layer();
  a->addSublayer(child);
  EXPECT_EQ(child->superlayer(), a);
  b->addSublayer(child);
  EXPECT_TRUE(a->sublayers().empty());
  EXPECT_EQ(b->sublayers().size(), 1u);
  // Replacing the whole list also takes the child out of its former superlayer, as addSublayer
  // does.
  a->setSublayers({child});
  EXPECT_TRUE(b->sublayers().empty());
  EXPECT_EQ(child->superlayer(), a);
  child->removeFromSuperlayer();
  EXPECT_EQ(child->superlayer(), nullptr);
  EXPECT_TRUE(a->sublayers().empty());
}

TEST(LayerTreeTest, NeedsDisplayGathersTheDirtyPartsWithinTheBounds) {
  auto layer = Layer::layer();
  layer->setFrame(Rect(0, 0, 50, 20));
  EXPECT_EQ(layer->needsDisplayRect(), Rect(0, 0, 50, 20));  // a new size needs all of it
  QImage image(50, 20, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // Drawing clears the dirty area, so the parts marked below start from nothing.
  quartz::Compositor::drawTree(*layer, painter);
  EXPECT_FALSE(layer->needsDisplay());
  layer->setNeedsDisplayInRect(Rect(40, 10, 30, 30));
  EXPECT_EQ(layer->needsDisplayRect(), Rect(40, 10, 10, 10));
  layer->setNeedsDisplayInRect(Rect(60, 0, 5, 5));  // outside: nothing more
  EXPECT_EQ(layer->needsDisplayRect(), Rect(40, 10, 10, 10));
  layer->setNeedsDisplayInRect(Rect(30, 5, 5, 5));
  // The result is the one rectangle around both parts, x 30 to 50 and y 5 to 20, including ground
  // neither of them marked.
  EXPECT_EQ(layer->needsDisplayRect(), Rect(30, 5, 20, 15));
}
