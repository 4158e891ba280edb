// The widget itself beside the bridge and mpv: what vesk-today shows of mpv,
// and clicks in its real window (on an X server of the test's own) that reach
// mpv through the desktop's handler and the bridge.

#include <gtest/gtest.h>
#include <signal.h>

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QRectF>
#include <QRegularExpression>
#include <iostream>
#include <memory>

#include "BridgeFixture.h"
#include "tests/platform/appkit/desktop/VirtualDisplay.h"

using appkit::VirtualDisplay;
using bridge::BridgeFixture;

namespace {

const std::vector<BridgeFixture::Track> kAlbum = {
    {"Morning Tram", "The Lantern Choir", "City Lights", 40},
    {"Slow Tide", "Harbour Static", "Low Water", 40},
};

// A name the tree lacks gives an empty object, and so the helpers below give an empty string,
// false or an empty rectangle. Names must match the widget's exactly for a check to mean
// something.
QJsonObject view(const QJsonObject& tree, const char* name) {
  return tree["views"].toObject()[name].toObject();
}
QString text(const QJsonObject& tree, const char* name) {
  return view(tree, name)["string"].toString();
}
bool hidden(const QJsonObject& tree, const char* name) {
  return view(tree, name)["hidden"].toBool();
}
// Left, top, width and height, measured from the window's corner: clickAt() adds that corner to
// reach the screen.
QRectF frame(const QJsonObject& tree, const char* name) {
  const QJsonArray f = view(tree, name)["frame"].toArray();
  return QRectF(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble());
}

class BridgeWidgetTest : public BridgeFixture {
 protected:
  // What `vesk-today --describe` prints after `after` seconds.
  QJsonObject describe(const char* after = "0.8") const {
    const Run today = run(VESK_TODAY_PROGRAM, {"--describe", "--after", after}, 20000);
    EXPECT_EQ(today.exitCode, 0) << today.err.toStdString();
    return QJsonDocument::fromJson(today.out.toUtf8()).object();
  }

  // vesk-today in its window, writing its view tree on SIGUSR1.
  QProcess& startToday() {
    display_ = std::make_unique<VirtualDisplay>();
    EXPECT_TRUE(display_->running()) << "Xvfb and xauth (scripts/packages.txt) must be installed";
    QProcessEnvironment screen;
    const auto displayEnvironment = display_->environment();
    // Only what is needed to reach the display is taken from it; the rest of the environment stays
    // the fixture's, with its private bus.
    for (const char* name : {"DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"}) {
      screen.insert(name, displayEnvironment.value(name));
    }
    QProcess& today =
        startProcess(VESK_TODAY_PROGRAM, {"--describe-file", path("tree.json")}, screen);
    // Set before the wait below, since windowPlace() runs xdotool with it and would otherwise look
    // on the wrong display.
    screen_ = screen;
    EXPECT_TRUE(waitFor([&] { return windowPlace().has_value(); }, std::chrono::seconds(10)))
        << "the window did not appear";
    return today;
  }

  QJsonObject tree(QProcess& today) const {
    // The old answer goes before the signal is sent, so that a file found afterwards is the new
    // one.
    QFile::remove(path("tree.json"));
    ::kill(pid_t(today.processId()), SIGUSR1);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(path("tree.json")); }));
    QFile in(path("tree.json"));
    // A file caught half written does not parse and gives an empty object; awaitTree() then simply
    // asks again.
    return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object()
                                        : QJsonObject();
  }
  // Gives the last tree seen even when the time runs out, so the caller has to check the result
  // again; its failure then shows what the widget really displayed.
  QJsonObject awaitTree(QProcess& today, const std::function<bool(const QJsonObject&)>& test) {
    QJsonObject last;
    waitFor([&] { return test(last = tree(today)); }, std::chrono::seconds(8));
    return last;
  }

  Run xdotool(const QStringList& arguments) const {
    QProcess process;
    auto env = environment();
    env.insert(screen_);
    process.setProcessEnvironment(env);
    process.start("xdotool", arguments);
    process.waitForFinished(5000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), {}};
  }
  // The shown window's top-left corner, as the X server has it.
  std::optional<QPoint> windowPlace() const {
    // The name is a pattern, anchored at both ends so that no other window with a longer title
    // matches.
    const Run found =
        xdotool({"search", "--onlyvisible", "--name", "^vesk-today$", "getwindowgeometry"});
    // Coordinates may be negative: "Position: 12,-3" gives the point (12, -3).
    const auto at = QRegularExpression("Position: (-?\\d+),(-?\\d+)").match(found.out);
    if (found.exitCode != 0 || !at.hasMatch()) return std::nullopt;
    return QPoint(at.captured(1).toInt(), at.captured(2).toInt());
  }
  void clickAt(QPointF inWidget) const {
    // Asked again for each click, in case the window has moved. With its corner at (100, 50), a
    // point (20, 10) in the widget is clicked at (120, 60).
    const auto place = windowPlace();
    // A failed ASSERT leaves only this helper: the test goes on, and its next expectation fails as
    // well.
    ASSERT_TRUE(place);
    const QPoint at = *place + inWidget.toPoint();
    ASSERT_EQ(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"})
                  .exitCode,
              0);
  }

  // The vesk-mpris processes of this test's session (its runtime directory),
  // whoever started them.
  int bridgesOfThisSession() const {
    int found = 0;
    const QByteArray runtimeVariable = "XDG_RUNTIME_DIR=" + runtime().toLocal8Bit();
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
      if (QFile::symLinkTarget("/proc/" + pid + "/exe") !=
          QFileInfo(VESK_MPRIS_PROGRAM).canonicalFilePath()) {
        continue;
      }
      QFile environ("/proc/" + pid + "/environ");
      if (environ.open(QIODevice::ReadOnly) &&
          environ.readAll().split('\0').contains(runtimeVariable)) {
        ++found;
      }
    }
    return found;
  }

  std::unique_ptr<VirtualDisplay> display_;  // only for a test that opens the window
  QProcessEnvironment screen_;
};

TEST_F(BridgeWidgetTest, TheWidgetShowsMpvAndTurnsIdleWhenItQuits) {
  startBridge();
  QProcess& mpv = startMpv(kAlbum);
  // describe() takes a single look and does not retry, so the bridge's state has to be right
  // before it runs.
  ASSERT_TRUE(waitFor([&] { return state().value("title").toString() == "Morning Tram"; }));
  const QJsonObject playing = describe();
  EXPECT_EQ(text(playing, "titleLabel"), "Morning Tram");
  EXPECT_EQ(text(playing, "artistLabel"), "The Lantern Choir");
  EXPECT_EQ(text(playing, "albumLabel"), "City Lights");
  EXPECT_TRUE(hidden(playing, "playButton"));
  EXPECT_FALSE(hidden(playing, "pauseButton"));
  EXPECT_FALSE(hidden(playing, "seekSlider"));

  stop(mpv);
  // The idle state has no title at all, not an empty one.
  ASSERT_TRUE(waitFor([&] { return !state().contains("title"); }));
  const QJsonObject idle = describe();
  for (const char* gone : {"seekSlider", "elapsedLabel", "remainingLabel", "albumArt"}) {
    EXPECT_TRUE(hidden(idle, gone)) << gone;
  }
  EXPECT_EQ(text(idle, "titleLabel"), "");
  EXPECT_FALSE(hidden(idle, "playButton"));
}

TEST_F(BridgeWidgetTest, ClicksInTheWindowReachMpv) {
  startBridge();
  startMpv(kAlbum);
  ASSERT_TRUE(waitFor([&] { return state().value("title").toString() == "Morning Tram"; }));
  QProcess& today = startToday();
  // A hidden play button means playing: the two buttons take turns, and only the pause button can
  // be clicked then.
  const QJsonObject first = awaitTree(today, [](const QJsonObject& t) {
    return text(t, "titleLabel") == "Morning Tram" && hidden(t, "playButton");
  });
  ASSERT_EQ(text(first, "titleLabel"), "Morning Tram");

  clickAt(frame(first, "nextButton").center());
  EXPECT_TRUE(waitFor([&] { return playerctl("mpv", {"metadata", "title"}) == "Slow Tide"; }));
  EXPECT_EQ(
      text(awaitTree(today,
                     [](const QJsonObject& t) { return text(t, "titleLabel") == "Slow Tide"; }),
           "titleLabel"),
      "Slow Tide");

  // The place comes from the first tree, so this relies on the button not moving when the title
  // changes.
  clickAt(frame(first, "pauseButton").center());
  EXPECT_TRUE(waitFor([&] { return playerctl("mpv", {"status"}) == "Paused"; }));
  const QJsonObject paused = awaitTree(today, [](const QJsonObject& t) {
    return !hidden(t, "playButton") && hidden(t, "pauseButton");
  });
  EXPECT_FALSE(hidden(paused, "playButton"));

  // Three quarters along the slider's track: 0:30 of the 0:40 track.
  const QRectF slider = frame(paused, "seekSlider");
  clickAt(QPointF(slider.left() + 0.75 * slider.width(), slider.center().y()));
  // The slider works in whole pixels, so the landing may be off by up to 2.5 of the 40 seconds.
  EXPECT_TRUE(waitFor([&] {
    return std::abs(playerctl("mpv", {"position"}).toDouble() - 30) < 2.5;
  })) << playerctl("mpv", {"position"}).toStdString();
  // The slider is held against where mpv really landed, not against 0.75: a landing at 29 seconds
  // expects 0.725. mpv is paused, so the position holds while the widget catches up.
  const double ratio = playerctl("mpv", {"position"}).toDouble() / 40;
  const QJsonObject seeked = awaitTree(today, [&](const QJsonObject& t) {
    return std::abs(view(t, "seekSlider")["value"].toDouble() - ratio) < 0.01;
  });
  EXPECT_NEAR(view(seeked, "seekSlider")["value"].toDouble(), ratio, 0.01);
  EXPECT_EQ(today.state(), QProcess::Running);
}

// ICO and TIFF are no format the widget reads: the bridge converts them, so
// a player's art in either is shown all the same.
TEST_F(BridgeWidgetTest, TheWidgetShowsIcoAndTiffArtThatTheBridgeConverts) {
  startBridge();
  QProcess& player = startScriptedPlayer();
  struct Case {
    const char* format;
    QColor colour;
    bool asFile;
  };
  // The artwork of the round before: empty at first, so the first PNG counts, while the TIFF round
  // has to wait until the ICO's picture is replaced.
  QByteArray before;
  for (const Case& c : {Case{"ICO", Qt::darkRed, false}, Case{"TIFF", Qt::darkBlue, true}}) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(c.colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // Fails when Qt has no plugin that writes the format, which would leave nothing to test.
    ASSERT_TRUE(QImageWriter(&buffer, c.format).write(image)) << c.format;
    // The type names no real format, so only the bytes themselves tell what the picture is.
    QString url = "data:image/x;base64," + QString::fromLatin1(bytes.toBase64());
    if (c.asFile) {
      QFile file(path(QString("cover.") + c.format));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
      url = "file://" + file.fileName();
    }
    say(player, QString("track ") + c.format + '\t' + url + "\t60000000");
    ASSERT_TRUE(waitFor([&] {
      const QByteArray now = this->bytes("playbackimage.dat");
      // The start of a PNG file's signature. Neither source is a PNG, so finding it means that the
      // bridge converted the picture.
      return now.startsWith("\x89PNG") && now != before;
    })) << c.format;
    before = this->bytes("playbackimage.dat");
    const QJsonObject shown = describe();
    EXPECT_EQ(text(shown, "titleLabel"), c.format);
    EXPECT_TRUE(view(shown, "albumArt")["image"].toBool()) << c.format << " art is not shown";
  }
}

// Started from the menu or at login, with vesk-mpris the desktop's handler
// and no bridge running, the widget starts one: the playing mpv is on screen
// and its buttons work with no terminal step, and the bridge goes with the
// widget, however the widget ends.
TEST_F(BridgeWidgetTest, TheWidgetStartsTheBridgeItNeedsAndStopsIt) {
  startMpv(kAlbum);
  ASSERT_TRUE(waitFor([&] { return playerctl("mpv", {"status"}) == "Playing"; }));
  QElapsedTimer sinceStart;
  sinceStart.start();
  QProcess& today = startToday();
  const QJsonObject shown = awaitTree(today, [](const QJsonObject& t) {
    return text(t, "titleLabel") == "Morning Tram" && hidden(t, "playButton");
  });
  ASSERT_EQ(text(shown, "titleLabel"), "Morning Tram");
  std::cout << "mpv's track shown " << sinceStart.elapsed() << " ms after the widget started"
            << std::endl;
  EXPECT_EQ(bridgesOfThisSession(), 1);
  clickAt(frame(shown, "pauseButton").center());
  EXPECT_TRUE(waitFor([&] { return playerctl("mpv", {"status"}) == "Paused"; }));

  // Closed, it takes its bridge with it, and the bridge its files.
  stop(today);
  EXPECT_TRUE(waitFor([&] { return bridgesOfThisSession() == 0; }));
  EXPECT_FALSE(QFile::exists(container() + "/playbackstate.dat"));

  // Killed, the same.
  QProcess& again = startToday();
  ASSERT_TRUE(waitFor([&] { return bridgesOfThisSession() == 1; }));
  ::kill(pid_t(again.processId()), SIGKILL);
  EXPECT_TRUE(waitFor([&] { return bridgesOfThisSession() == 0; }));
}

// A bridge that runs already is the session's one; and with another handler
// of vesk:// (vesk-player's, as in the demo), the widget starts no bridge.
TEST_F(BridgeWidgetTest, OneBridgeASessionAndNoneForAnotherHandler) {
  QProcess& bridge = startBridge();
  startMpv(kAlbum);
  QProcess& today = startToday();
  awaitTree(today, [](const QJsonObject& t) { return text(t, "titleLabel") == "Morning Tram"; });
  EXPECT_EQ(bridgesOfThisSession(), 1);
  stop(today);
  EXPECT_EQ(bridge.state(), QProcess::Running);
  stop(bridge);

  QFile entry(path("xdg/data/applications/vesk-player.desktop"));
  ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
  entry.write(
      "[Desktop Entry]\nType=Application\nName=Vesk Player\nExec=/bin/true %u\n"
      "MimeType=x-scheme-handler/vesk;\n");
  entry.close();
  QFile associations(path("xdg/config/mimeapps.list"));
  ASSERT_TRUE(associations.open(QIODevice::WriteOnly));
  associations.write("[Default Applications]\nx-scheme-handler/vesk=vesk-player.desktop\n");
  associations.close();
  QProcess& another = startToday();
  // The widget decides as its window shows; given a while to do otherwise.
  EXPECT_FALSE(waitFor([&] { return bridgesOfThisSession() > 0; }, std::chrono::seconds(2)));
  EXPECT_EQ(another.state(), QProcess::Running);
}

}  // namespace
