// The widget's looks as a user sees them: snapshots of vesk-today run
// headless on a fixed state record.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include "TodayFixture.h"

namespace {

// The references in looks/ were written by the widget before it had a choice
// of look; should the dark look ever change on purpose, remake them with
//   vesk-today --snapshot looks/dark@2x.png --scale 2 --after 0.5
// run on looks/state.json as the current and last state.
class LookSnapshotTest : public TodayFixture {
 protected:
  void SetUp() override {
    TodayFixture::SetUp();
    ASSERT_TRUE(QDir().mkpath(container()));
    ASSERT_TRUE(
        QFile::setPermissions(container(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const char* name : {"playbackstate.dat", "playbackstate-last.dat"}) {
      ASSERT_TRUE(QFile::copy("looks/state.json", file(name))) << name;
    }
  }

  QProcessEnvironment environment() const override {
    auto env = TodayFixture::environment();
    // No look the user chose on this machine reaches the test.
    env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
    return env;
  }

  QImage snapshot(double scale, const QStringList& extra = {}) const {
    const QString path = scratch.filePath(QString("look-%1.png").arg(scale));
    const Run run =
        today(QStringList{"--snapshot", path, "--scale", QString::number(scale), "--after", "0.5"} +
              extra);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
  }

  // How many pixels differ, 0 for the same picture; -1 for another size.
  static qsizetype differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    qsizetype differing = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
  }
};

TEST_F(LookSnapshotTest, TheDefaultLookIsTheWidgetsOwnToThePixel) {
  for (const double scale : {1.0, 2.0}) {
    const QImage reference =
        QImage(QString("looks/dark@%1x.png").arg(scale)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(reference.isNull());
    EXPECT_EQ(differingPixels(snapshot(scale), reference), 0) << "scale " << scale;
  }
}

}  // namespace
