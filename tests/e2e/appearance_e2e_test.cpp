// The widget's looks as a user sees them: snapshots of vesk-today run
// headless on a fixed state record.
#include <gtest/gtest.h>

#include "LookFixture.h"

using e2e::LookFixture;

namespace {

// The references in looks/ were written by the widget before it had a choice
// of look; should the dark look ever change on purpose, remake them with
//   vesk-today --snapshot looks/dark@2x.png --scale 2 --after 0.5
// (and --scale 1) run on looks/state.json as the current and last state.
using LookSnapshotTest = LookFixture;

TEST_F(LookSnapshotTest, TheDefaultLookIsTheWidgetsOwnToThePixel) {
  for (const double scale : {1.0, 2.0}) {
    const QImage original = reference(scale == 1.0 ? "dark@1x.png" : "dark@2x.png");
    ASSERT_FALSE(original.isNull());
    EXPECT_EQ(differingPixels(snapshot(scale), original), 0) << "no option, scale " << scale;
    EXPECT_EQ(differingPixels(snapshot(scale, {"--appearance", "dark"}), original), 0)
        << "--appearance dark, scale " << scale;
  }
}

TEST_F(LookSnapshotTest, TheLightLookIsLightAndTheLookKeptIsTheDefault) {
  const QImage light = snapshot(2.0, {"--appearance", "light"});
  ASSERT_FALSE(light.isNull());
  EXPECT_EQ(light.pixel(4, 4), qRgb(240, 240, 242)) << "the light panel";
  EXPECT_GT(differingPixels(light, reference("dark@2x.png")), 0);

  // A snapshot never keeps the look it was asked for; a kept one is used.
  EXPECT_FALSE(QFile::exists(scratch.filePath("config/vesk-today/appearance.json")));
  ASSERT_TRUE(QDir().mkpath(scratch.filePath("config/vesk-today")));
  QFile kept(scratch.filePath("config/vesk-today/appearance.json"));
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("{\"appearance\": \"light\"}\n");
  kept.close();
  EXPECT_EQ(differingPixels(snapshot(2.0), light), 0);
  EXPECT_EQ(differingPixels(snapshot(2.0, {"--appearance", "dark"}), reference("dark@2x.png")), 0)
      << "the option outweighs what was kept";
}

}  // namespace
