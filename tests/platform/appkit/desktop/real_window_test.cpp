/*
 * Runs separate probe programs on a virtual X display and judges them by the lines they print. A
 * probe is started with the display's environment, awaitLine gathers its output into `seen` until
 * the wanted line comes, and click sends a real mouse press through xdotool. The click and screen
 * tests need five words from startProbe before they go on, since only then is the window on
 * screen, and end the probe with stopProbe.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include "tests/platform/appkit/desktop/VirtualDisplay.h"

using appkit::VirtualDisplay;

namespace {
// Reads lines of `probe` until one starts with `prefix` or time runs out.
QString awaitLine(QProcess& probe, const QString& prefix, QStringList& seen, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    while (probe.canReadLine()) {
      const QString line = QString::fromUtf8(probe.readLine()).trimmed();
      seen << line;
      // Lines after the match stay buffered in the probe for the next call.
      if (line.startsWith(prefix)) return line;
    }
    // Tested only once the buffered lines are drained, so the last output of a probe that has
    // ended is still read.
    if (probe.state() != QProcess::Running) break;
    probe.waitForReadyRead(100);
  }
  return {};
}

// Starts the probe on `display` and waits until its window is on screen;
// the words of its "ready" line, or none.
QStringList startProbe(QProcess& probe, const QProcessEnvironment& environment, QStringList& seen) {
  probe.setProcessEnvironment(environment);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(VESK_WINDOW_CLICK_PROBE, QStringList{});
  if (!probe.waitForStarted(5000)) return {};
  // "ready 70 60 130 60" would give five words; a timeout gives an empty line, which splits into
  // one empty word, so callers check for five.
  return awaitLine(probe, "ready", seen, 10000).split(' ');
}

void stopProbe(QProcess& probe) {
  probe.write("quit\n");
  // The end of its input also makes the probe quit, should the command not be read.
  probe.closeWriteChannel();
  if (!probe.waitForFinished(5000)) {
    probe.kill();
    probe.waitForFinished(3000);
  }
}

bool click(const VirtualDisplay& display, const QString& x, const QString& y) {
  QProcess xdotool;
  xdotool.setProcessEnvironment(display.environment());
  xdotool.start("xdotool", {"mousemove", x, y, "click", "1"});
  // waitForFinished is also false when xdotool could not be started, so a missing tool fails the
  // click.
  return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
}
}  // namespace

TEST(RealWindowTest, AClickThroughTheDisplayServerReachesAButtonAndNoneAHiddenOne) {
  VirtualDisplay display;
  ASSERT_TRUE(display.running()) << "Xvfb and xauth (scripts/packages.txt) must be installed";

  QProcess probe;
  QStringList seen;
  const QStringList ready = startProbe(probe, display.environment(), seen);
  ASSERT_EQ(ready.size(), 5) << seen.join(" | ").toStdString();

  // The hidden button first: a press on it would arrive before the other.
  ASSERT_TRUE(click(display, ready[3], ready[4]));
  ASSERT_TRUE(click(display, ready[1], ready[2]));
  EXPECT_EQ(awaitLine(probe, "pressed", seen, 10000), "pressed visible")
      << seen.join(" | ").toStdString();

  stopProbe(probe);
  EXPECT_FALSE(seen.contains("pressed hidden"));
}

TEST(RealWindowTest, TheBackingScaleFactorFollowsTheWindowToAScreenOfAnotherDensity) {
  VirtualDisplay display(2);
  ASSERT_TRUE(display.running());
  auto environment = display.environment();
  // One factor for each screen, in order; the probe moves to the last one.
  environment.insert("QT_SCREEN_SCALE_FACTORS", "1;2");

  QProcess probe;
  QStringList seen;
  ASSERT_EQ(startProbe(probe, environment, seen).size(), 5) << seen.join(" | ").toStdString();
  probe.write("move\n");
  // A 120-point window on the denser screen: frames of 240 pixels.
  EXPECT_EQ(awaitLine(probe, "moved", seen, 10000), "moved 2 240")
      << seen.join(" | ").toStdString();
  stopProbe(probe);
}

TEST(RealWindowTest, AFramePutStraightOntoTheWindowIsWhatTheServerHoldsPixelForPixel) {
  VirtualDisplay display;
  ASSERT_TRUE(display.running());
  QProcess probe;
  probe.setProcessEnvironment(display.environment());
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(VESK_FRAME_PROBE, QStringList{});
  ASSERT_TRUE(probe.waitForStarted(5000));
  QStringList seen;
  // The empty prefix matches whichever line comes first, so "differ" or "none" is reported at once
  // instead of after the timeout.
  EXPECT_EQ(awaitLine(probe, "", seen, 10000).toStdString(), "same")
      << seen.join(" | ").toStdString();
  probe.waitForFinished(5000);
}
