/*
 * Checks the matrix arithmetic that layer animations rest on: building translations, combining
 * transforms in the right order and blending between two of them. Points are mapped through
 * QTransform to show the effect in the plane.
 */
#include <gtest/gtest.h>

#include <QPointF>
#include <QTransform>

#include "platform/quartz/Transform3D.h"

using quartz::Transform3D;

TEST(Transform3DTest, TranslateMovesThePointsAndComparesByValue) {
  const Transform3D moved = quartz::translate(Transform3D::identity(), -130, 4, 2);
  EXPECT_EQ(moved, Transform3D::makeTranslation(-130, 4, 2));
  EXPECT_NE(moved, Transform3D::identity());
  EXPECT_TRUE(Transform3D::identity().isIdentity());
  // The z translation of 2 has no effect on a point in the plane.
  EXPECT_EQ(moved.toQTransform().map(QPointF(10, 10)), QPointF(-120, 14));
}

TEST(Transform3DTest, TranslateAppliesBeforeTheGivenTransform) {
  Transform3D doubled;
  doubled.m11 = 2;
  doubled.m22 = 2;
  // The point moves by 5 first and is doubled after: (1 + 5) * 2.
  const Transform3D t = quartz::translate(doubled, 5, 0, 0);
  // In the opposite order x would be 1 * 2 + 5 = 7. The y of 2 shows that only x was moved before
  // the doubling.
  EXPECT_EQ(t.toQTransform().map(QPointF(1, 1)), QPointF(12, 2));
  EXPECT_EQ(quartz::concat(Transform3D::makeTranslation(5, 0, 0), doubled), t);
}

TEST(Transform3DTest, InterpolationRunsLinearlyBetweenTheEnds) {
  const Transform3D from = Transform3D::identity();
  const Transform3D to = Transform3D::makeTranslation(-100, 0, 0);
  EXPECT_EQ(quartz::interpolate(from, to, 0.0), from);
  EXPECT_EQ(quartz::interpolate(from, to, 0.25), Transform3D::makeTranslation(-25, 0, 0));
  EXPECT_EQ(quartz::interpolate(from, to, 1.0), to);
}
