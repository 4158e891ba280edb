// vesk-today without a window, beside the real player: what the widget shows
// is what the player wrote.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>

#include "TodayFixture.h"

using e2e::TodayFixture;

namespace {

using HeadlessTest = TodayFixture;

// The mean colour of a region of an image, at full opacity.
QColor meanColour(const QImage& image, const QRect& region) {
  const QImage part = image.copy(region).convertToFormat(QImage::Format_RGB32);
  double r = 0, g = 0, b = 0;
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) {
      const QColor c = part.pixelColor(x, y);
      r += c.redF();
      g += c.greenF();
      b += c.blueF();
    }
  }
  const double n = double(part.width()) * part.height();
  return QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
}

double colourDistance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

TEST_F(HeadlessTest, TheWidgetShowsWhatThePlayerPlays) {
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  // Paused at a known place, the player's record stands still while we look.
  command("vesk://seek?0.250000");
  command("vesk://togglePlay");
  const QJsonObject record = state();
  ASSERT_FALSE(record["playing"].toBool());

  const QString snapshot = scratch.filePath("widget.png");
  const QJsonObject tree = describe({"--snapshot", snapshot, "--after", "1.2"});
  EXPECT_EQ(tree["width"].toDouble(), 320);
  EXPECT_EQ(tree["scale"].toDouble(), 1);
  EXPECT_EQ(text(tree, "titleLabel"), record["title"].toString());
  EXPECT_EQ(text(tree, "artistLabel"), record["artist"].toString());
  EXPECT_EQ(text(tree, "albumLabel"), record["album"].toString());
  EXPECT_EQ(text(tree, "elapsedLabel"), record["elapsed"].toString());
  EXPECT_EQ(text(tree, "remainingLabel"), record["remaining"].toString());
  EXPECT_NEAR(view(tree, "seekSlider")["value"].toDouble(), record["ratio"].toDouble(), 1e-6);
  EXPECT_FALSE(hidden(tree, "playButton"));
  EXPECT_TRUE(hidden(tree, "pauseButton"));
  for (const char* shown : {"seekSlider", "elapsedLabel", "remainingLabel", "albumArt"}) {
    EXPECT_FALSE(hidden(tree, shown)) << shown;
  }
  EXPECT_TRUE(view(tree, "albumArt")["image"].toBool());
  // The window is as tall as the content.
  EXPECT_GE(tree["height"].toDouble(), frame(tree, "albumArt").bottom());
  // The frames described are those drawn, on whole points at scale 1: the
  // slider's top, 17.5 in the constraints, is at 18.
  for (const QString& name : tree["views"].toObject().keys()) {
    const QRectF f = frame(tree, name.toUtf8().constData());
    for (const double edge : {f.left(), f.top(), f.right(), f.bottom()}) {
      EXPECT_EQ(edge, std::round(edge)) << name.toStdString();
    }
  }
  EXPECT_EQ(frame(tree, "seekSlider").top(), 18);

  // The artwork in the frame is the player's artwork, scaled to fit.
  const QImage frameImage(snapshot);
  ASSERT_FALSE(frameImage.isNull());
  EXPECT_EQ(frameImage.size(), QSize(320, int(tree["height"].toDouble())));
  const QImage artwork = QImage::fromData(bytes("playbackimage.dat"));
  ASSERT_FALSE(artwork.isNull());
  const QRect art = frame(tree, "albumArt").toAlignedRect().adjusted(2, 2, -2, -2);
  EXPECT_LT(colourDistance(meanColour(frameImage, art), meanColour(artwork, artwork.rect())), 30)
      << "the artwork view shows something else";
}

TEST_F(HeadlessTest, TheNextTrackAndItsArtworkFollowACommand) {
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  // Left playing: a paused player's two state files settle to equal within
  // 0.25 s, and a widget slower to start than that rightly takes its first
  // update request for "no new data" and shows nothing before its poll.
  command("vesk://next");
  const QJsonObject record = state();
  ASSERT_TRUE(record["title"].toString().startsWith("An Unreasonably Long Title"));
  const QJsonObject tree = describe({"--after", "0.2", "--width", "400", "--scale", "2"});
  EXPECT_EQ(tree["width"].toDouble(), 400);
  EXPECT_EQ(tree["scale"].toDouble(), 2);
  // Before the marquee starts the label holds the title once.
  EXPECT_EQ(text(tree, "titleLabel"), record["title"].toString());
  EXPECT_EQ(text(tree, "albumLabel"), "Overtures and Afterthoughts");
  EXPECT_TRUE(view(tree, "albumArt")["image"].toBool());
}

TEST_F(HeadlessTest, ALongTitleScrollsOnceTheMarqueeStarts) {
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  command("vesk://next");
  const QJsonObject tree = describe({"--after", "2.0"});
  EXPECT_EQ(view(tree, "titleLabel")["animations"].toArray(), QJsonArray{"transform"});
  EXPECT_EQ(view(tree, "artistLabel")["animations"].toArray(), QJsonArray{})
      << "a short artist does not scroll";
  EXPECT_GT(frame(tree, "titleLabel").width(), frame(tree, "clippedLabelHolder").width());
}

TEST_F(HeadlessTest, AnIdlePlayerGivesTheIdleLayoutWithTheButtonsCentred) {
  startPlayer({"--idle"});
  ASSERT_TRUE(waitFor([&] { return QFile::exists(file("playbackstate.dat")); }));
  const QJsonObject tree = describe({"--after", "0.8"});
  for (const char* gone : {"seekSlider", "elapsedLabel", "remainingLabel", "albumArt"}) {
    EXPECT_TRUE(hidden(tree, gone)) << gone;
  }
  EXPECT_EQ(text(tree, "titleLabel"), "");
  EXPECT_FALSE(hidden(tree, "playButton"));
  EXPECT_TRUE(hidden(tree, "pauseButton"));
  EXPECT_NEAR(frame(tree, "playButton").center().x(), tree["width"].toDouble() / 2, 0.5);
  EXPECT_LT(frame(tree, "prevButton").right(), frame(tree, "playButton").left());
  EXPECT_GT(frame(tree, "nextButton").left(), frame(tree, "playButton").right());
  // Lifted to the slider's row, and the window shrinks to what is left.
  EXPECT_EQ(frame(tree, "prevButton").top(), frame(tree, "seekSlider").top());
  EXPECT_LE(tree["height"].toDouble(), frame(tree, "playButton").bottom() + 20);
}

TEST_F(HeadlessTest, WithNoPlayerTheWidgetIsIdle) {
  const QJsonObject tree = describe({"--after", "0.6"});
  EXPECT_TRUE(hidden(tree, "seekSlider"));
  EXPECT_FALSE(hidden(tree, "playButton"));
  EXPECT_FALSE(view(tree, "albumArt")["image"].toBool());
}

}  // namespace

namespace {

using ProgramTest = TodayFixture;

TEST_F(ProgramTest, BadCommandLinesAreOneLineAndTheUsageWithStatus2) {
  for (const QStringList& arguments :
       {QStringList{"--bogus"}, QStringList{"--width", "wide"}, QStringList{"--width", "120"},
        QStringList{"--after", "1"}}) {
    const Run run = today(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const QStringList lines = run.err.split('\n');
    EXPECT_TRUE(lines.value(0).startsWith("vesk-today: ")) << run.err.toStdString();
    EXPECT_TRUE(lines.value(1).startsWith("Usage: vesk-today")) << run.err.toStdString();
  }
  const Run help = today({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: vesk-today"));
  const Run version = today({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.startsWith("vesk-today ")) << version.out.toStdString();
}

TEST_F(ProgramTest, WithNoDisplayTheWindowSaysWhatToDoInstead) {
  QProcess process;
  auto env = environment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  process.setProcessEnvironment(env);
  process.start(VESK_TODAY_PROGRAM, QStringList{});
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
            "vesk-today: no display to show the window on; --snapshot and --describe run without "
            "one\n");
}

TEST_F(ProgramTest, ASnapshotThatCannotBeWrittenFails) {
  const Run run = today({"--snapshot", scratch.filePath("no/such/folder/x.png"), "--after", "0"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("cannot write the snapshot")) << run.err.toStdString();
}

}  // namespace
