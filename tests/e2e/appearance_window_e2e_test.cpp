// The widget's look in its real window on an X server of the test's own,
// following a desktop portal's Settings interface on a private session bus.
// What the window shows is read back from the X server with xwd.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "LookFixture.h"
#include "tests/platform/appkit/desktop/VirtualDisplay.h"

using appkit::VirtualDisplay;
using e2e::LookFixture;

namespace {

const QRgb kLightPanel = qRgb(240, 240, 242);

class DesktopLookTest : public LookFixture {
 protected:
  void SetUp() override {
    LookFixture::SetUp();
    ASSERT_TRUE(display.running()) << "Xvfb and xauth (scripts/packages.txt) must be installed";
    // No service of this machine's is started on the private bus.
    ASSERT_TRUE(QDir().mkpath(scratch.filePath("bus-data")));
    auto busEnvironment = QProcessEnvironment::systemEnvironment();
    busEnvironment.insert("XDG_DATA_DIRS", scratch.filePath("bus-data"));
    busEnvironment.insert("HOME", scratch.path());
    bus.setProcessEnvironment(busEnvironment);
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(5000)) << "dbus-daemon (scripts/packages.txt)";
    ASSERT_TRUE(waitFor([&] {
      bus.waitForReadyRead(50);
      return bus.canReadLine();
    })) << "the bus gave no address";
    busAddress = QString::fromUtf8(bus.readLine()).trimmed();
  }

  void TearDown() override {
    for (QProcess* process : {&today_, &portal, &bus}) stop(*process);
    LookFixture::TearDown();
  }

  QProcessEnvironment environment() const override {
    auto env = LookFixture::environment();
    const auto x = display.environment();
    for (const QString& name : x.keys()) env.insert(name, x.value(name));
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
  }

  // Serves the portal's settings: groups of namespace, key, type, value;
  // held, it answers only when told to.
  void startPortal(const QStringList& settings, bool held = false) {
    portal.setProcessEnvironment(environment());
    portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal.start(VESK_PORTAL_SERVER, (held ? QStringList{"--hold"} : QStringList{}) + settings);
    ASSERT_TRUE(waitFor([&] {
      portal.waitForReadyRead(50);
      return portal.canReadLine();
    })) << portal.readAllStandardError().toStdString();
    ASSERT_EQ(portal.readLine().trimmed(), "ready");
  }
  void tellPortal(const QString& line) {
    portal.write((line + '\n').toUtf8());
    ASSERT_TRUE(portal.waitForBytesWritten(5000));
  }
  void changeSetting(const QString& nameSpace, const QString& key, const QString& typeAndValue) {
    tellPortal(nameSpace + ' ' + key + ' ' + typeAndValue);
  }

  // Starts vesk-today in its window; true once the window is mapped.
  bool startToday(const QStringList& arguments) {
    today_.setProcessEnvironment(environment());
    today_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    today_.start(VESK_TODAY_PROGRAM, arguments);
    return today_.waitForStarted(5000) &&
           waitFor([&] { return mapped(); }, std::chrono::seconds(10));
  }

  // The widget's shown window: Qt keeps an unmapped one of the same name,
  // which may come first in the stacking order once the widget is raised.
  QString windowId() const {
    const Run run = runProgram("xdotool", {"search", "--onlyvisible", "--name", "^vesk-today$"},
                               environment(), 5000);
    return run.exitCode == 0 ? run.out.section('\n', 0, 0).trimmed() : QString();
  }
  bool mapped() const { return !windowId().isEmpty(); }

  // What the X server shows of the window; null while it shows none.
  QImage shown() const {
    const QString id = windowId();
    if (id.isEmpty()) return {};
    QProcess dump;
    dump.setProcessEnvironment(environment());
    dump.start("xwd", {"-id", id, "-silent"});
    if (!dump.waitForFinished(5000) || dump.exitCode() != 0) return {};
    return fromWindowDump(dump.readAllStandardOutput());
  }

  // Waits until what the window shows passes `test`; the last picture read.
  QImage awaitShown(const std::function<bool(const QImage&)>& test,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    QImage last;
    waitFor(
        [&] {
          last = shown();
          return !last.isNull() && test(last);
        },
        timeout);
    return last;
  }
  QImage awaitPicture(const QImage& picture) const {
    return awaitShown([&](const QImage& s) { return differingPixels(s, picture) == 0; });
  }
  // The window's panel shows in a corner, where no view draws.
  QImage awaitPanel(QRgb panel, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return awaitShown([&](const QImage& s) { return s.pixel(2, 2) == panel; }, timeout);
  }

  static QStringList colorScheme(int scheme) {
    return {"org.freedesktop.appearance", "color-scheme", "u", QString::number(scheme)};
  }

  VirtualDisplay display;
  QProcess bus;
  QString busAddress;
  QProcess portal;
  QProcess today_;
};

TEST_F(DesktopLookTest, AutoTurnsLightWhenThePortalPrefersLightAndBackOnDark) {
  startPortal(colorScheme(1));
  ASSERT_TRUE(startToday({"--appearance", "auto"})) << "the window did not appear";
  // Prefer-dark is the widget's own look, to the pixel.
  const QImage dark = reference("dark@1x.png");
  EXPECT_EQ(differingPixels(awaitPicture(dark), dark), 0);

  const QImage light = snapshot(1.0, {"--appearance", "light"});
  QElapsedTimer clock;
  clock.start();
  changeSetting("org.freedesktop.appearance", "color-scheme", "u 2");
  EXPECT_EQ(differingPixels(awaitPicture(light), light), 0) << "the window shows the light look";
  const qint64 toLight = clock.elapsed();

  clock.restart();
  changeSetting("org.freedesktop.appearance", "color-scheme", "u 1");
  EXPECT_EQ(differingPixels(awaitPicture(dark), dark), 0);
  const qint64 toDark = clock.elapsed();
  // Read back through xwd, polled: an upper bound on the widget's own time.
  std::cout << "[ measured ] portal to window: light " << toLight << " ms, dark " << toDark
            << " ms\n";
}

TEST_F(DesktopLookTest, AHighContrastPreferenceGivesTheHighContrastLook) {
  struct Case {
    const char* what;
    QStringList settings;
    QRgb panel;
    QRgb ink;
  };
  const QRgb black = qRgb(0, 0, 0);
  const QRgb white = qRgb(255, 255, 255);
  for (const Case& c : {
           Case{"the portal's contrast key",
                colorScheme(0) + QStringList{"org.freedesktop.appearance", "contrast", "u", "1"},
                black, white},
           Case{"GNOME's key, with no contrast key",
                colorScheme(2) +
                    QStringList{"org.gnome.desktop.a11y.interface", "high-contrast", "b", "true"},
                white, black},
       }) {
    SCOPED_TRACE(c.what);
    startPortal(c.settings);
    ASSERT_TRUE(startToday({"--appearance", "auto"}));
    // Text at full contrast: the album line, dimmed elsewhere, is the ink.
    const auto albumInked = [&](const QImage& window) {
      const QRect album(136, 80, 98, 16);
      for (int y = album.top(); y <= album.bottom(); ++y) {
        for (int x = album.left(); x <= album.right(); ++x) {
          if (window.pixel(x, y) == c.ink) return true;
        }
      }
      return false;
    };
    // Both at once: before the portal's answer is in, the window is black in
    // the corner and in the album line's box, which passes for black ink.
    const QImage window =
        awaitShown([&](const QImage& w) { return w.pixel(2, 2) == c.panel && albumInked(w); });
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(albumInked(window)) << "no pixel of the album line at full contrast";
    EXPECT_EQ(window.pixel(2, 2), c.panel) << "an opaque panel";
    // The unplayed part of the bar, right of the knob, at 4.6:1.
    EXPECT_EQ(window.pixel(230, 26), qRgb(118, 118, 118));
    EXPECT_EQ(window.pixel(230, 25), qRgb(118, 118, 118));
    stop(today_);
    stop(portal);
  }
}

TEST_F(DesktopLookTest, WithoutAPortalAutoIsDarkAndOneYetToAnswerHoldsNothingBack) {
  ASSERT_TRUE(startToday({"--appearance", "auto"}));
  const QImage dark = reference("dark@1x.png");
  EXPECT_EQ(differingPixels(awaitPicture(dark), dark), 0);
  stop(today_);

  // A portal that has not answered yet holds nothing back: the window shows,
  // dark, and turns light when the answer comes.
  startPortal(colorScheme(2), true);
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(startToday({"--appearance", "auto"}));
  const qint64 mappedAfter = clock.elapsed();
  // The whole picture comes with the first poll, half a second in.
  EXPECT_EQ(differingPixels(awaitPicture(dark), dark), 0) << "the first frames, unanswered";
  tellPortal("answer");
  EXPECT_EQ(awaitPanel(kLightPanel).pixel(2, 2), kLightPanel);
  std::cout << "[ measured ] window mapped " << mappedAfter
            << " ms after start, the portal silent\n";
}

TEST_F(DesktopLookTest, ALookAskedForIsKeptForTheNextRun) {
  ASSERT_TRUE(startToday({"--appearance", "light"}));
  EXPECT_EQ(awaitPanel(kLightPanel).pixel(2, 2), kLightPanel);
  stop(today_);
  ASSERT_TRUE(startToday({}));
  EXPECT_EQ(awaitPanel(kLightPanel).pixel(2, 2), kLightPanel) << "the kept look";
}

// A second vesk-today's --appearance is worn by the running one at once, and
// kept as one given at a start is.
TEST_F(DesktopLookTest, ASecondLaunchChangesTheRunningWidgetsLook) {
  ASSERT_TRUE(startToday({}));
  ASSERT_NE(awaitShown([](const QImage&) { return true; }).pixel(2, 2), kLightPanel);
  const Run light = runProgram(VESK_TODAY_PROGRAM, {"--appearance", "light"}, environment(), 10000);
  EXPECT_EQ(light.exitCode, 0) << light.err.toStdString();
  EXPECT_TRUE(light.out.contains("vesk-today: it wears the light look from now on\n"))
      << light.out.toStdString();
  EXPECT_EQ(awaitPanel(kLightPanel).pixel(2, 2), kLightPanel);
  stop(today_);
  ASSERT_TRUE(startToday({}));
  EXPECT_EQ(awaitPanel(kLightPanel).pixel(2, 2), kLightPanel) << "the kept look";
}

}  // namespace
