#include <gtest/gtest.h>

#include <QPainter>

#include "platform/quartz/Compositor.h"
#include "tests/platform/quartz/FillDelegate.h"
#include "tests/platform/quartz/ManualMediaTime.h"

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
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixelColor(x, row) == kRed) columns.push_back(x);
  }
  return columns;
}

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
  auto pass = BasicAnimation::animationWithKeyPath("transform");
  pass->setFromValue(Transform3D::identity());
  pass->setToValue(quartz::translate(Transform3D::identity(), -40, 0, 0));
  pass->setDuration(4);
  scene.label->addAnimation(pass, "transform");
  time.advance(3);  // 30 points left: the label spans -20..30 in the holder

  Compositor compositor;
  ASSERT_TRUE(compositor.renderFrame(*scene.root, Size{40, 10}, 2.0));
  const auto columns = redColumns(compositor.frame(), 10);
  ASSERT_FALSE(columns.empty());
  // The holder spans points 10..30, pixels 20..60, however far the label moved.
  EXPECT_EQ(columns.front(), 20);
  EXPECT_EQ(columns.back(), 59);

  scene.holder->setMasksToBounds(false);
  compositor.renderFrame(*scene.root, Size{40, 10}, 2.0);
  EXPECT_EQ(redColumns(compositor.frame(), 10).front(), 0);  // -20 + 10 is off the left
  EXPECT_EQ(redColumns(compositor.frame(), 10).back(), 79);
}
