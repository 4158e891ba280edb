// The widget in its real window on an X server of the test's own, beside the
// real player, with vesk-player the handler of vesk:// in a private XDG home.
// Clicks are real X events at the places the widget's own view tree gives;
// the commands they send reach the player through the desktop's handler
// association and its .desktop file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRegularExpression>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "TodayFixture.h"
#include "platform/foundation/FileDescriptor.h"
#include "tests/platform/appkit/desktop/VirtualDisplay.h"
#include "tests/player/HandlerHome.h"

using appkit::VirtualDisplay;
using e2e::TodayFixture;
using player::HandlerHome;

namespace {

class WidgetWindowTest : public TodayFixture {
 protected:
  void SetUp() override {
    TodayFixture::SetUp();
    ASSERT_TRUE(display.running()) << "Xvfb and xauth (scripts/packages.txt) must be installed";
    // The server names its display a moment before it takes clients.
    ASSERT_TRUE(waitFor([&] { return xwininfo({"-root"}).has_value(); }))
        << "the X server takes no clients";
    ASSERT_TRUE(xdg.install());
  }

  void TearDown() override {
    stopToday();
    TodayFixture::TearDown();
  }

  QProcessEnvironment environment() const override {
    auto env = display.environment();
    env.insert("XDG_RUNTIME_DIR", runtime());
    xdg.addTo(env);
    return env;
  }

  // Starts vesk-today in its window and waits until the window is mapped.
  void startToday(const QStringList& settings = {}) {
    auto env = environment();
    for (const QString& setting : settings) {
      env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    }
    todayProcess.setProcessEnvironment(env);
    todayProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    todayProcess.start(VESK_TODAY_PROGRAM, {"--describe-file", treeFile()});
    ASSERT_TRUE(todayProcess.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return windowPlace().has_value(); }, std::chrono::seconds(10)))
        << "the window did not appear";
  }

  // Stops it as a session manager does, by its process id.
  void stopToday() {
    if (todayProcess.state() == QProcess::NotRunning) return;
    ::kill(pid_t(todayProcess.processId()), SIGTERM);
    if (!todayProcess.waitForFinished(5000)) {
      todayProcess.kill();
      todayProcess.waitForFinished(5000);
    }
  }

  QString treeFile() const { return scratch.filePath("tree.json"); }

  // What xwininfo says, or none when it fails.
  std::optional<QString> xwininfo(const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start("xwininfo", arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  // The window's top-left corner on the screen, from the X server.
  std::optional<QPoint> windowPlace() const {
    const auto output = xwininfo({"-name", "vesk-today"});
    if (!output) return std::nullopt;
    const QString& info = *output;
    const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(info);
    const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info);
    const auto mapped = info.contains("Map State: IsViewable");
    lastWindowWidth = QRegularExpression("Width:\\s+(\\d+)").match(info).captured(1).toInt();
    lastWindowHeight = QRegularExpression("Height:\\s+(\\d+)").match(info).captured(1).toInt();
    if (!x.hasMatch() || !y.hasMatch() || !mapped) return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
  }

  // The view tree as the running widget writes it on SIGUSR1.
  QJsonObject tree() const {
    QFile::remove(treeFile());
    ::kill(pid_t(todayProcess.processId()), SIGUSR1);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(treeFile()); })) << "no view tree written";
    QFile in(treeFile());
    if (!in.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(in.readAll()).object();
  }

  // Waits until the widget's view tree passes `test`; returns the last one.
  QJsonObject awaitTree(const std::function<bool(const QJsonObject&)>& test) const {
    QJsonObject last;
    waitFor([&] { return test(last = tree()); }, std::chrono::seconds(8));
    return last;
  }

  // A left click at a point of the widget (its own coordinates).
  void clickAt(QPointF inWidget) const {
    const auto place = windowPlace();
    ASSERT_TRUE(place);
    const QPoint at = *place + inWidget.toPoint();
    ASSERT_TRUE(
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
  }
  void click(const char* view) const { clickAt(frame(tree(), view).center()); }

  // Makes a handler that writes down each URL it is given and hands it on to
  // the player the desktop's handler of vesk://; returns the record's path.
  QString installRecordingHandler() {
    const QString record = scratch.filePath("urls-record");
    installHandlerScript("echo \"$1\" >> '%1'\n", record);
    return record;
  }

  // Makes a shell script the desktop's handler of vesk://: `records` (with %1
  // for `record`), then hands the command on to the player.
  void installHandlerScript(const char* records, const QString& record) {
    const QString handler = scratch.filePath("url-recording-handler");
    EXPECT_TRUE(
        HandlerHome::writeFile(handler, (QString("#!/bin/sh\n") + QString(records).arg(record) +
                                         QString("exec '%1' \"$@\"\n").arg(VESK_PLAYER_PROGRAM))
                                            .toUtf8()));
    EXPECT_TRUE(
        QFile::setPermissions(handler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_TRUE(HandlerHome::writeFile(
        xdg.path() + "/data/applications/vesk-player.desktop",
        "[Desktop Entry]\nType=Application\nName=Recording handler\nExec=" + handler.toUtf8() +
            " %u\nMimeType=x-scheme-handler/vesk;\nNoDisplay=true\n"));
  }
  static QStringList recordedURLs(const QString& record) {
    QFile in(record);
    if (!in.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // The state a bridge writes for two players, with no player running: the
  // widget reads it from a real container.
  void writeTwoPlayersState() const {
    for (const QString& folder : {runtime() + "/group-containers", container()}) {
      ASSERT_TRUE(QDir().mkpath(folder));
      ASSERT_TRUE(
          QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ASSERT_TRUE(HandlerHome::writeFile(
        file("playbackstate.dat"),
        R"({"title": "Morning Tram", "artist": "The Lantern Choir", "playing": true,
            "player": "mpv",
            "players": [{"id": "alpha.instance7", "name": "Alpha", "playing": false},
                        {"id": "mpv", "name": "mpv", "playing": true}]})"));
  }
  // The widget shown over that state; the view tree once the title shows.
  QJsonObject startWithTwoPlayers() {
    writeTwoPlayersState();
    startToday();
    return awaitTree([](const QJsonObject& t) { return text(t, "titleLabel") == "Morning Tram"; });
  }
  // The menu's window on the screen while it is open.
  std::optional<QRect> menuPlace() const {
    const auto info = xwininfo({"-name", "vesk-today menu"});
    if (!info || !info->contains("Map State: IsViewable")) return std::nullopt;
    const auto number = [&](const char* label) {
      return QRegularExpression(QString(label) + ":\\s+(-?\\d+)").match(*info).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
  }
  // The middle of the menu's item `row` (no separator above it), in points
  // on a screen of scale 1: a border and a margin of 5, rows of 24.
  static QPoint menuRow(const QRect& menu, int row) {
    return menu.topLeft() + QPoint(40, 5 + 24 * row + 12);
  }
  bool moveAndClick(QPoint at, int button = 1) const {
    return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                    QString::number(button)});
  }

  // With no window manager the keyboard follows the pointer.
  void pointInto() const {
    const auto place = windowPlace();
    ASSERT_TRUE(place);
    ASSERT_TRUE(
        xdotool({"mousemove", QString::number(place->x() + 6), QString::number(place->y() + 6)}));
  }

  VirtualDisplay display;
  HandlerHome xdg;
  // In device pixels, as windowPlace() last saw them.
  mutable int lastWindowWidth = 0;
  mutable int lastWindowHeight = 0;
  QProcess todayProcess;
};

TEST_F(WidgetWindowTest, ClicksOnTheControlsReachThePlayerAndTheWidgetShowsWhatItDid) {
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state()["playing"].toBool(); }));
  startToday();
  const QJsonObject first = awaitTree([](const QJsonObject& t) {
    return text(t, "titleLabel") == "Morning Tram" && hidden(t, "playButton");
  });
  ASSERT_EQ(text(first, "titleLabel"), "Morning Tram");
  EXPECT_EQ(first["width"].toDouble(), 320);
  EXPECT_EQ(first["scale"].toDouble(), 1);

  click("nextButton");
  ASSERT_TRUE(waitFor([&] { return state()["title"].toString().startsWith("An Unreasonably"); }))
      << "the next track did not come: " << state()["title"].toString().toStdString();
  EXPECT_TRUE(text(awaitTree([](const QJsonObject& t) {
                     return text(t, "titleLabel").startsWith("An Unreasonably");
                   }),
                   "titleLabel")
                  .startsWith("An Unreasonably"));

  click("pauseButton");
  ASSERT_TRUE(waitFor([&] { return !state()["playing"].toBool(); })) << "the player still plays";
  const QJsonObject paused = awaitTree(
      [](const QJsonObject& t) { return !hidden(t, "playButton") && hidden(t, "pauseButton"); });
  EXPECT_FALSE(hidden(paused, "playButton"));
  EXPECT_TRUE(hidden(paused, "pauseButton"));

  // Three quarters along the slider's track.
  const QRectF slider = frame(paused, "seekSlider");
  clickAt(QPointF(slider.left() + 0.75 * slider.width(), slider.center().y()));
  ASSERT_TRUE(waitFor([&] { return std::abs(state()["ratio"].toDouble() - 0.75) < 0.06; }))
      << "the player is at " << state()["ratio"].toDouble();
  const double ratio = state()["ratio"].toDouble();
  const QJsonObject seeked = awaitTree([&](const QJsonObject& t) {
    return std::abs(view(t, "seekSlider")["value"].toDouble() - ratio) < 1e-6 &&
           text(t, "elapsedLabel") == state()["elapsed"].toString();
  });
  EXPECT_NEAR(view(seeked, "seekSlider")["value"].toDouble(), ratio, 1e-6);
  EXPECT_EQ(text(seeked, "elapsedLabel"), state()["elapsed"].toString());
  EXPECT_EQ(text(seeked, "remainingLabel"), state()["remaining"].toString());

  click("prevButton");
  ASSERT_TRUE(waitFor([&] { return state()["title"].toString() == "Morning Tram"; }));
  const QJsonObject back = awaitTree([](const QJsonObject& t) {
    return text(t, "titleLabel") == "Morning Tram" && text(t, "elapsedLabel") == "0:00";
  });
  EXPECT_EQ(text(back, "titleLabel"), "Morning Tram");
  EXPECT_EQ(text(back, "elapsedLabel"), "0:00");
  EXPECT_EQ(todayProcess.state(), QProcess::Running);
}

// Started by a launcher that hands it a startup id and an activation token,
// the widget still launches the handler without either: a command must not
// bring the player forward or complete someone else's startup.
TEST_F(WidgetWindowTest, HandlerLaunchesCarryNoActivationTokens) {
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state()["playing"].toBool(); }));
  // In the player's place, a handler that records what it was given and then
  // hands the command on to the player.
  const QString record = scratch.filePath("handler-record");
  installHandlerScript(
      "{ echo \"arguments $#\"\n"
      "  echo \"startup ${DESKTOP_STARTUP_ID-unset}\"\n"
      "  echo \"token ${XDG_ACTIVATION_TOKEN-unset}\"\n"
      "} >> '%1'\n",
      record);
  startToday({"DESKTOP_STARTUP_ID=vesk-test-startup", "XDG_ACTIVATION_TOKEN=vesk-test-token"});
  awaitTree([](const QJsonObject& t) { return text(t, "titleLabel") == "Morning Tram"; });

  click("nextButton");
  ASSERT_TRUE(waitFor([&] { return state()["title"].toString().startsWith("An Unreasonably"); }))
      << "the command did not reach the player through the recording handler";
  QFile in(record);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll().toStdString(), "arguments 1\nstartup unset\ntoken unset\n");
}

TEST_F(WidgetWindowTest, TheWindowMovesByItsBackgroundAndComesBackWhereItWasLeft) {
  startPlayer({"--idle"});
  startToday();
  const auto opened = windowPlace();
  ASSERT_TRUE(opened);
  // The widget starts in the track layout and turns idle at its first update:
  // the window follows it down to the height of its content.
  const QJsonObject idle = awaitTree([](const QJsonObject& t) { return hidden(t, "seekSlider"); });
  ASSERT_TRUE(hidden(idle, "seekSlider")) << "the widget never turned idle";
  const QSize size(int(idle["width"].toDouble()), int(idle["height"].toDouble()));
  EXPECT_LT(size.height(), 100);
  ASSERT_TRUE(waitFor([&] { return windowPlace() && lastWindowHeight == size.height(); }))
      << "the window is " << lastWindowHeight << " high, its content " << size.height();

  // Press on the background at the left edge, away from every control.
  const QPoint grip = *opened + QPoint(6, size.height() / 2);
  const QPoint moved(-120, 90);
  ASSERT_TRUE(xdotool(
      {"mousemove", QString::number(grip.x()), QString::number(grip.y()), "mousedown", "1"}));
  for (int step = 1; step <= 4; ++step) {
    const QPoint at = grip + moved * step / 4;
    ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
  }
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  ASSERT_TRUE(waitFor([&] { return windowPlace() == *opened + moved; }))
      << "the window is at " << windowPlace().value_or(QPoint()).x() << ","
      << windowPlace().value_or(QPoint()).y();

  // Escape closes it, and it keeps its place.
  // With no window manager the keyboard follows the pointer, which is still
  // over the window.
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(todayProcess.waitForFinished(5000)) << "Escape did not close the widget";
  EXPECT_EQ(todayProcess.exitCode(), 0);
  startToday();
  EXPECT_EQ(windowPlace(), *opened + moved);
  // The keyboard follows the pointer into the window.
  const QPoint inside = *opened + moved + QPoint(8, size.height() / 2);
  ASSERT_TRUE(xdotool({"mousemove", QString::number(inside.x()), QString::number(inside.y())}));
  ASSERT_TRUE(xdotool({"key", "ctrl+q"}));
  ASSERT_TRUE(todayProcess.waitForFinished(5000)) << "Ctrl+Q did not close the widget";
  EXPECT_EQ(todayProcess.exitCode(), 0);
}

TEST_F(WidgetWindowTest, OnAScale2ScreenTheWindowHasTwiceThePixels) {
  startPlayer();
  startToday({"QT_SCALE_FACTOR=2"});
  const QJsonObject tree = awaitTree([](const QJsonObject& t) { return t["scale"] == 2; });
  EXPECT_EQ(tree["scale"].toDouble(), 2);
  EXPECT_EQ(tree["width"].toDouble(), 320) << "the layout is in points";
  windowPlace();
  EXPECT_EQ(lastWindowWidth, 640);
}

TEST_F(WidgetWindowTest, TabThenSpaceReachesEachButtonAndTheArrowsSeek) {
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state()["playing"].toBool(); }));
  const QString record = installRecordingHandler();
  startToday();
  awaitTree([](const QJsonObject& t) {
    return text(t, "titleLabel") == "Morning Tram" && hidden(t, "playButton");
  });
  pointInto();
  // Previous, then pause (shown while playing), then next; each press waits
  // for its URL, so the next Tab meets the buttons as the press left them.
  const QStringList expected = {"vesk://previous", "vesk://togglePlay", "vesk://next"};
  for (int i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(xdotool({"key", "Tab", "space"}));
    ASSERT_TRUE(waitFor([&] { return recordedURLs(record).size() == i + 1; }))
        << "after " << i + 1 << " presses: " << recordedURLs(record).join(' ').toStdString();
  }
  EXPECT_EQ(recordedURLs(record), expected);

  // On to the slider: two steps right send seeks (collapsed or not).
  const auto landed = [](const QJsonObject& t) {
    return view(t, "seekSlider")["value"].toDouble();
  };
  const double before = landed(tree());
  ASSERT_TRUE(xdotool({"key", "Tab", "Right", "Right"}));
  ASSERT_TRUE(waitFor([&] {
    const QStringList urls = recordedURLs(record);
    return urls.size() > 3 && std::abs(urls.last().mid(12).toDouble() - landed(tree())) < 1e-6;
  })) << recordedURLs(record).join(' ').toStdString();
  const QStringList all = recordedURLs(record);
  for (int i = 3; i < all.size(); ++i) {
    EXPECT_TRUE(all[i].startsWith("vesk://seek?")) << all[i].toStdString();
  }
  EXPECT_GT(landed(tree()), before) << "Right moved the knob along";

  // The desktop's media keys, whatever has the focus.
  const int sent = int(recordedURLs(record).size());
  ASSERT_TRUE(xdotool({"key", "XF86AudioNext"}));
  ASSERT_TRUE(waitFor([&] { return recordedURLs(record).size() > sent; }));
  EXPECT_EQ(recordedURLs(record).last(), "vesk://next");
}

// Whether the process runs (an unreaped zombie does not).
bool running(pid_t pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray fields = stat.readAll();
  const qsizetype end = fields.lastIndexOf(')');
  return end >= 0 && fields.size() > end + 2 && fields[end + 2] != 'Z';
}

TEST_F(WidgetWindowTest, AStormOfMediaKeysBehindASlowHandlerLeavesOneWaiting) {
  const QString record = scratch.filePath("urls-record");
  // A handler that takes a second for each command, as one reaching a
  // stopped player may take three.
  installHandlerScript("echo \"$1\" >> '%1'\nexec sleep 1\n", record);
  startToday();
  pointInto();
  // A held key repeats some 25 times a second; this is faster still.
  ASSERT_TRUE(xdotool({"key", "--repeat", "300", "--delay", "2", "XF86AudioNext"}));
  ASSERT_TRUE(xdotool({"key", "XF86AudioPrev"}));
  // Commands keep their order: once previous has come, every next that was
  // going to come has.
  ASSERT_TRUE(waitFor([&] { return recordedURLs(record).contains("vesk://previous"); },
                      std::chrono::seconds(30)))
      << recordedURLs(record).size() << " commands so far";
  const QStringList urls = recordedURLs(record);
  EXPECT_GE(urls.count("vesk://next"), 1);
  EXPECT_LE(urls.count("vesk://next"), 2) << "one running and one waiting, at most";
  EXPECT_EQ(urls.last(), "vesk://previous");
}

TEST_F(WidgetWindowTest, AHungHandlerHoldsAFewAndNoneOutlivesTheWidget) {
  const QString record = scratch.filePath("urls-record");
  installHandlerScript("echo \"$1 $$\" >> '%1'\nexec sleep 600\n", record);
  const auto handlers = [&] {
    std::vector<pid_t> pids;
    for (const QString& line : recordedURLs(record)) pids.push_back(line.section(' ', 1).toInt());
    return pids;
  };
  const auto stillRunning = [&] {
    int count = 0;
    for (const pid_t pid : handlers()) count += running(pid) ? 1 : 0;
    return count;
  };
  startToday();
  pointInto();
  // Presses all the while: behind handlers that never end, one a second
  // would start, without end.
  const auto pressFor = [&](const std::function<bool()>& until, std::chrono::seconds most) {
    QDeadlineTimer deadline(most);
    while (!until() && !deadline.hasExpired()) {
      ASSERT_TRUE(xdotool({"key", "XF86AudioNext", "XF86AudioPlay", "XF86AudioPrev"}));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  };
  pressFor([&] { return handlers().size() >= 4; }, std::chrono::seconds(30));
  ASSERT_EQ(handlers().size(), 4u) << "four handlers were not reached in time";
  // Three seconds more of presses, three more chances for a fifth to start.
  pressFor([] { return false; }, std::chrono::seconds(3));
  EXPECT_EQ(handlers().size(), 4u) << recordedURLs(record).join(", ").toStdString();
  EXPECT_EQ(stillRunning(), 4);

  stopToday();
  EXPECT_TRUE(waitFor([&] { return stillRunning() == 0; }, std::chrono::seconds(10)))
      << stillRunning() << " handlers outlived the widget";
  for (const pid_t pid : handlers()) ::kill(pid, SIGKILL);
}

// m:ss or h:mm:ss in seconds, the sign dropped.
int clockSeconds(QString text) {
  if (text.startsWith('-')) text.remove(0, 1);
  int seconds = 0;
  for (const QString& part : text.split(':')) seconds = seconds * 60 + part.toInt();
  return seconds;
}

TEST_F(WidgetWindowTest, DuringADragTheTimeLabelsKeepTheirText) {
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state()["playing"].toBool(); }));
  startToday();
  const QJsonObject shown = awaitTree([](const QJsonObject& t) {
    return text(t, "titleLabel") == "Morning Tram" && !text(t, "elapsedLabel").isEmpty();
  });

  const QRectF slider = frame(shown, "seekSlider");
  const QPoint place = *windowPlace();
  const auto screenAt = [&](double fraction) {
    return place +
           QPointF(slider.left() + fraction * slider.width(), slider.center().y()).toPoint();
  };
  const QPoint start = screenAt(0.1);
  ASSERT_TRUE(xdotool(
      {"mousemove", QString::number(start.x()), QString::number(start.y()), "mousedown", "1"}));
  // From the press on the poll holds the times back, and the seek shows none
  // of its own: the labels keep what they had while the player plays on.
  const QJsonObject pressed = awaitTree([&](const QJsonObject& t) {
    return std::abs(view(t, "seekSlider")["value"].toDouble() - 0.1) < 0.05;
  });
  const QString elapsed = text(pressed, "elapsedLabel");
  const QString remaining = text(pressed, "remainingLabel");
  for (const double fraction : {0.3, 0.6}) {
    const QPoint to = screenAt(fraction);
    ASSERT_TRUE(xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())}));
    const QJsonObject held = awaitTree([&](const QJsonObject& t) {
      return std::abs(view(t, "seekSlider")["value"].toDouble() - fraction) < 0.1;
    });
    EXPECT_EQ(text(held, "elapsedLabel"), elapsed);
    EXPECT_EQ(text(held, "remainingLabel"), remaining);
  }
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  // Then the player's own times, from near where the knob was let go.
  ASSERT_TRUE(waitFor([&] { return std::abs(state()["ratio"].toDouble() - 0.6) < 0.08; }));
  const QJsonObject after = awaitTree([&](const QJsonObject& t) {
    return text(t, "elapsedLabel") == state()["elapsed"].toString();
  });
  EXPECT_EQ(text(after, "elapsedLabel"), state()["elapsed"].toString());
  EXPECT_NE(text(after, "elapsedLabel"), elapsed);
}

TEST_F(WidgetWindowTest, RestingOnAClippedTitleShowsItWholeInATooltip) {
  startPlayer();
  command("vesk://next");  // the long title
  startToday();
  const QJsonObject shown = awaitTree(
      [](const QJsonObject& t) { return text(t, "titleLabel").startsWith("An Unreasonably"); });
  const QString title = state()["title"].toString();
  // The title's line is the holder's first, at its top.
  const QRectF holder = frame(shown, "clippedLabelHolder");
  const QPoint over = *windowPlace() + QPointF(holder.left() + 40, holder.top() + 8).toPoint();
  ASSERT_TRUE(xdotool({"mousemove", QString::number(over.x()), QString::number(over.y())}));
  ASSERT_TRUE(xdotool({"mousemove", QString::number(over.x() + 2), QString::number(over.y())}));
  const auto tooltip = [&] { return xwininfo({"-name", "vesk-today tooltip"}); };
  ASSERT_TRUE(waitFor([&] {
    const auto info = tooltip();
    return info && info->contains("Map State: IsViewable");
  })) << "no tooltip came";
  const QString info = *tooltip();
  const int top =
      QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info).captured(1).toInt();
  EXPECT_GT(top, over.y()) << "below the pointer";
  EXPECT_GT(QRegularExpression("Width:\\s+(\\d+)").match(info).captured(1).toInt(), 100);
  EXPECT_GT(title.size(), 40) << title.toStdString();

  // Off the title, onto the artwork: it goes.
  const QRectF art = frame(shown, "albumArt");
  const QPoint away = *windowPlace() + art.center().toPoint();
  ASSERT_TRUE(xdotool({"mousemove", QString::number(away.x()), QString::number(away.y())}));
  EXPECT_TRUE(waitFor([&] {
    const auto now = tooltip();
    return !now || !now->contains("Map State: IsViewable");
  })) << "the tooltip stayed";
}

TEST_F(WidgetWindowTest, ARightClickOpensTheMenuWhosePlayersReachTheHandlerWhenChosen) {
  const QString record = installRecordingHandler();
  const QJsonObject shown = startWithTwoPlayers();
  const QPoint onArt = *windowPlace() + frame(shown, "albumArt").center().toPoint();
  ASSERT_TRUE(moveAndClick(onArt, 3));
  ASSERT_TRUE(waitFor([&] { return menuPlace().has_value(); })) << "no menu came";
  const QRect menu = *menuPlace();
  EXPECT_EQ(menu.topLeft(), onArt) << "at the pointer";
  // Two players, a line, two settings, a line, three looks, a line, Quit.
  EXPECT_EQ(menu.height(), 2 * 5 + 8 * 24 + 3 * 9);

  ASSERT_TRUE(moveAndClick(menuRow(menu, 0)));
  ASSERT_TRUE(waitFor([&] { return !recordedURLs(record).isEmpty(); }));
  EXPECT_EQ(recordedURLs(record), QStringList{"vesk://choosePlayer?id=alpha.instance7"});
  EXPECT_FALSE(menuPlace()) << "a choice closes it";

  // A click anywhere else closes it and chooses nothing.
  ASSERT_TRUE(moveAndClick(onArt, 3));
  ASSERT_TRUE(waitFor([&] { return menuPlace().has_value(); }));
  ASSERT_TRUE(moveAndClick(QPoint(20, 460)));
  ASSERT_TRUE(waitFor([&] { return !menuPlace(); })) << "the menu stayed";
  EXPECT_EQ(recordedURLs(record).size(), 1);
}

TEST_F(WidgetWindowTest, TheMenuKeyOpensTheMenuWhichTheArrowsReturnAndEscapeWork) {
  const QString record = installRecordingHandler();
  startWithTwoPlayers();
  pointInto();
  // Escape closes the menu, not the widget.
  ASSERT_TRUE(xdotool({"key", "Menu"}));
  ASSERT_TRUE(waitFor([&] { return menuPlace().has_value(); })) << "no menu came";
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(waitFor([&] { return !menuPlace(); })) << "Escape left the menu open";
  EXPECT_EQ(todayProcess.state(), QProcess::Running);

  // From the keyboard the first item is highlighted: Down is the second.
  ASSERT_TRUE(xdotool({"key", "shift+F10"}));
  ASSERT_TRUE(waitFor([&] { return menuPlace().has_value(); })) << "Shift+F10 opened no menu";
  ASSERT_TRUE(xdotool({"key", "Down", "Return"}));
  ASSERT_TRUE(waitFor([&] { return !recordedURLs(record).isEmpty(); }));
  EXPECT_EQ(recordedURLs(record), QStringList{"vesk://choosePlayer?id=mpv"});
  ASSERT_TRUE(waitFor([&] { return !menuPlace(); }));

  // Quit, the last item, from the bottom up.
  ASSERT_TRUE(xdotool({"key", "Menu"}));
  ASSERT_TRUE(waitFor([&] { return menuPlace().has_value(); }));
  ASSERT_TRUE(xdotool({"key", "Up", "Return"}));
  ASSERT_TRUE(todayProcess.waitForFinished(5000)) << "Quit did not end the widget";
  EXPECT_EQ(todayProcess.exitCode(), 0);
}

TEST_F(WidgetWindowTest, ADoubleClickOnTheArtworkAsksThePlayerToComeForward) {
  const QString record = installRecordingHandler();
  const QJsonObject shown = startWithTwoPlayers();
  const QPoint opened = *windowPlace();
  const QPoint onArt = opened + frame(shown, "albumArt").center().toPoint();
  ASSERT_TRUE(xdotool({"mousemove", QString::number(onArt.x()), QString::number(onArt.y()), "click",
                       "--repeat", "2", "--delay", "80", "1"}));
  ASSERT_TRUE(waitFor([&] { return !recordedURLs(record).isEmpty(); }));
  EXPECT_EQ(recordedURLs(record), QStringList{"vesk://raise"});
  EXPECT_EQ(windowPlace(), opened) << "and the window stays";

  // Resting on it says which player is shown.
  ASSERT_TRUE(xdotool({"mousemove", QString::number(onArt.x() + 2), QString::number(onArt.y())}));
  EXPECT_TRUE(waitFor([&] {
    const auto info = xwininfo({"-name", "vesk-today tooltip"});
    return info && info->contains("Map State: IsViewable");
  })) << "no tooltip came";
}

// The widget on a session bus of the test's own, with the desktop's
// accessibility bus on it, and Qt's bridge on for the widget.
// Whether the process catches SIGUSR1 yet, from the kernel's own account.
bool catchesSIGUSR1(pid_t pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  const auto caught = QRegularExpression("SigCgt:\\s*([0-9a-f]+)").match(status.readAll());
  return caught.hasMatch() && (caught.captured(1).toULongLong(nullptr, 16) >> (SIGUSR1 - 1)) & 1;
}

TEST_F(WidgetWindowTest, ADescriptionAskedForAtOnceIsWrittenNotFatal) {
  // A script that starts the widget and asks for its tree straight away
  // signals it long before Qt is up. Only the dynamic loader's own few
  // milliseconds come before the program can catch anything.
  todayProcess.setProcessEnvironment(environment());
  todayProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  todayProcess.start(VESK_TODAY_PROGRAM, {"--describe-file", treeFile()});
  ASSERT_TRUE(todayProcess.waitForStarted(5000));
  const auto pid = pid_t(todayProcess.processId());
  ASSERT_TRUE(waitFor([&] { return catchesSIGUSR1(pid); }, std::chrono::seconds(5)));
  EXPECT_FALSE(QFile::exists(treeFile()));
  for (int i = 0; i < 20; ++i) {
    ::kill(pid, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(waitFor([&] { return windowPlace().has_value(); }, std::chrono::seconds(10)))
      << "the window did not appear (ended by an early SIGUSR1?)";
  // Asked for before the widget could answer, the tree comes once it can.
  EXPECT_TRUE(waitFor([&] { return QFile::exists(treeFile()); })) << "no view tree written";
}

TEST_F(WidgetWindowTest, ALauncherThatBlocksTheSignalMayAskFromTheFirstInstant) {
  // Before the dynamic loader is done no program can catch a signal; a
  // launcher that blocks SIGUSR1 across exec has it wait instead, and the
  // widget takes it as soon as it can.
  todayProcess.setProcessEnvironment(environment());
  todayProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  todayProcess.setChildProcessModifier([] {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
  });
  todayProcess.start(VESK_TODAY_PROGRAM, {"--describe-file", treeFile()});
  ASSERT_TRUE(todayProcess.waitForStarted(5000));
  ASSERT_EQ(::kill(pid_t(todayProcess.processId()), SIGUSR1), 0);
  ASSERT_TRUE(waitFor([&] { return windowPlace().has_value(); }, std::chrono::seconds(10)))
      << "the window did not appear";
  EXPECT_TRUE(waitFor([&] { return QFile::exists(treeFile()); })) << "no view tree written";
  // And it answers the signal from then on, as a widget started plainly does.
  EXPECT_FALSE(tree().isEmpty());
}

class AccessibleWidgetTest : public WidgetWindowTest {
 protected:
  void SetUp() override {
    WidgetWindowTest::SetUp();
    // The bus finds the accessibility bus's launcher among the system's
    // services; the widget's own XDG folders stay private. The launcher
    // puts the accessibility bus in the private runtime folder.
    auto busEnvironment = QProcessEnvironment::systemEnvironment();
    busEnvironment.remove("XDG_DATA_DIRS");
    // The registry opens the display: it needs the cookie as well.
    const auto x = display.environment();
    for (const char* name : {"DISPLAY", "XAUTHORITY"}) busEnvironment.insert(name, x.value(name));
    busEnvironment.insert("XDG_RUNTIME_DIR", runtime());
    // Without a runtime folder of its own it would share ~/.cache/at-spi.
    busEnvironment.insert("HOME", scratch.path());
    busEnvironment.insert("XDG_CACHE_HOME", scratch.filePath("cache"));
    bus.setProcessEnvironment(busEnvironment);
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    busAddress = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(busAddress.isEmpty());
  }
  void TearDown() override {
    WidgetWindowTest::TearDown();
    for (QProcess* process : {&windowManager, &bus}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->terminate();
      if (!process->waitForFinished(3000)) process->kill();
      process->waitForFinished(3000);
    }
  }
  // A window manager, so that the widget's window can be the active one,
  // which is the one a screen reader follows.
  void startWindowManager() { startOpenbox(windowManager); }
  // Brings the running widget to the front as a user does from a launcher:
  // a second vesk-today hands over to it.
  void activateByRelaunch() {
    const Run second = today({});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  }
  // Listens to what the widget announces while `act` runs, for `seconds`.
  QStringList announcedDuring(int seconds, const std::function<void()>& act) const {
    QProcess listener;
    auto env = environment();
    env.remove("XDG_DATA_DIRS");
    listener.setProcessEnvironment(env);
    listener.start("/usr/bin/python3",
                   {VESK_ATSPI_CLIENT, "vesk-today", "events", QString::number(seconds)});
    EXPECT_TRUE(listener.waitForStarted(5000));
    EXPECT_TRUE(waitFor([&] {
      listener.waitForReadyRead(100);
      return listener.canReadLine() && listener.readLine().trimmed() == "listening";
    })) << listener.readAllStandardError().toStdString();
    act();
    EXPECT_TRUE(listener.waitForFinished((seconds + 20) * 1000));
    return QString::fromUtf8(listener.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  // What the state file says plays: "Title by Artist".
  QString playing() const {
    return state()["title"].toString() + " by " + state()["artist"].toString();
  }
  QProcessEnvironment environment() const override {
    auto env = WidgetWindowTest::environment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return env;
  }
  // The screen reader's side: the AT-SPI client, run to its end.
  Run atspi(const QStringList& arguments) const {
    auto env = environment();
    env.remove("XDG_DATA_DIRS");
    return runProgram("/usr/bin/python3", QStringList{VESK_ATSPI_CLIENT, "vesk-today"} + arguments,
                      env, 30000);
  }
  QJsonObject accessibleTree() const {
    const Run run = atspi({"tree"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
  }
  static QJsonArray children(const QJsonObject& node) { return node["children"].toArray(); }
  // Starts the AT-SPI client listening for `seconds`; true once it listens.
  ::testing::AssertionResult listen(QProcess& listener, int seconds) const {
    auto env = environment();
    env.remove("XDG_DATA_DIRS");
    listener.setProcessEnvironment(env);
    listener.start("/usr/bin/python3",
                   {VESK_ATSPI_CLIENT, "vesk-today", "events", QString::number(seconds)});
    if (!listener.waitForStarted(5000)) return ::testing::AssertionFailure() << "no client";
    if (!waitFor([&] {
          listener.waitForReadyRead(100);
          return listener.canReadLine() && listener.readLine().trimmed() == "listening";
        })) {
      return ::testing::AssertionFailure() << listener.readAllStandardError().toStdString();
    }
    return ::testing::AssertionSuccess();
  }
  // What the listener heard, a line an announcement, once it has ended.
  static QStringList heardBy(QProcess& listener) {
    EXPECT_TRUE(listener.waitForFinished(15000));
    return QString::fromUtf8(listener.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  static QStringList namesIn(const QStringList& heard, const QString& kind) {
    QStringList names;
    for (const QString& line : heard) {
      if (line.startsWith(kind)) names << line.mid(kind.size());
    }
    return names;
  }

  QProcess bus;
  QString busAddress;
  QProcess windowManager;
};

TEST_F(AccessibleWidgetTest, AScreenReaderSeesTheControlsAndTextsAndPressesNext) {
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state()["playing"].toBool(); }));
  const QString record = installRecordingHandler();
  startToday();
  awaitTree([](const QJsonObject& t) {
    return text(t, "titleLabel") == "Morning Tram" && hidden(t, "playButton");
  });

  const QJsonObject app = accessibleTree();
  EXPECT_EQ(app["name"].toString(), "vesk-today");
  ASSERT_EQ(children(app).size(), 1) << QJsonDocument(app).toJson().toStdString();
  const QJsonObject window = children(app)[0].toObject();
  EXPECT_EQ(window["name"].toString(), "Morning Tram by The Lantern Choir") << "what plays";

  QStringList buttons, texts;
  QJsonObject slider;
  for (const auto& entry : children(window)) {
    const QJsonObject node = entry.toObject();
    const QString role = node["role"].toString();
    if (role == "push button") {
      buttons << node["name"].toString();
      EXPECT_TRUE(node["actions"].toArray().contains("Press"));
    } else if (role == "slider") {
      slider = node;
    } else if (role == "label") {
      texts << node["name"].toString();
    } else {
      ADD_FAILURE() << "unexpected " << role.toStdString();
    }
  }
  // In reading order; the hidden play button is absent.
  EXPECT_EQ(buttons, (QStringList{"Previous track", "Pause", "Next track"}));
  // It reads in seconds of the track, and says the time and the length.
  const int length =
      clockSeconds(state()["elapsed"].toString()) + clockSeconds(state()["remaining"].toString());
  EXPECT_EQ(slider["name"].toString(), "Seek position");
  EXPECT_EQ(slider["minimum"].toDouble(), 0.0);
  EXPECT_EQ(slider["maximum"].toDouble(), length);
  const QJsonObject shown = tree();
  EXPECT_NEAR(slider["value"].toDouble(), view(shown, "seekSlider")["value"].toDouble() * length,
              1.5);
  EXPECT_EQ(texts.size(), 5) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains("Morning Tram"));
  EXPECT_TRUE(texts.contains("The Lantern Choir"));
  EXPECT_TRUE(texts.contains("City Lights"));
  const QStringList words = slider["description"].toString().split(" of ");
  ASSERT_EQ(words.size(), 2) << slider["description"].toString().toStdString();
  EXPECT_EQ(clockSeconds(words[1]), length);
  EXPECT_LE(std::abs(clockSeconds(words[0]) - clockSeconds(text(shown, "elapsedLabel"))), 1)
      << "within a tick of the elapsed time";

  const Run pressed = atspi({"press", "Next track"});
  ASSERT_EQ(pressed.exitCode, 0) << pressed.err.toStdString();
  ASSERT_TRUE(waitFor([&] { return !recordedURLs(record).isEmpty(); }));
  EXPECT_EQ(recordedURLs(record), QStringList{"vesk://next"});
  ASSERT_TRUE(waitFor([&] { return state()["title"].toString().startsWith("An Unreasonably"); }));
}

TEST_F(AccessibleWidgetTest, OnlyTheUsersMovesAndANewTrackAreAnnouncedWhilePlaying) {
  startWindowManager();
  startPlayer();
  startToday();
  awaitTree([](const QJsonObject& t) { return text(t, "titleLabel") == "Morning Tram"; });
  activateByRelaunch();

  // To the slider, then a few seconds of playing: the knob and the times
  // move, and nothing of the slider is announced.
  QStringList heard = announcedDuring(6, [&] {
    EXPECT_TRUE(xdotool({"key", "--delay", "200", "Tab", "Tab", "Tab", "Tab"}));
  });
  QStringList focused;
  for (const QString& line : heard) {
    if (line.startsWith("focus ")) focused << line.mid(6);
  }
  EXPECT_EQ(focused, (QStringList{"Previous track", "Pause", "Next track", "Seek position"}))
      << heard.join(" | ").toStdString();
  const auto atSlider = std::find(heard.begin(), heard.end(), "focus Seek position");
  EXPECT_EQ(std::count_if(atSlider, heard.end(),
                          [](const QString& line) { return line.endsWith(" Seek position"); }),
            1)
      << heard.join(" | ").toStdString();

  // The user's own move is; so is a new track, once, by its title and artist.
  QString next;
  heard = announcedDuring(5, [&] {
    EXPECT_TRUE(xdotool({"key", "Right"}));
    command("vesk://next");
    next = playing();
  });
  EXPECT_TRUE(heard.contains("value Seek position")) << heard.join(" | ").toStdString();
  EXPECT_TRUE(next.startsWith("An Unreasonably")) << next.toStdString();
  EXPECT_EQ(heard.count("name " + next), 1) << heard.join(" | ").toStdString();
  EXPECT_EQ(heard.count("notice " + next), 1) << heard.join(" | ").toStdString();
}

// Orca itself beside the widget: what it says, read from its debug log, with
// speech-dispatcher's espeak-ng voice played to ALSA's null device.
class ScreenReaderTest : public AccessibleWidgetTest {
 protected:
  void TearDown() override {
    if (orca.state() != QProcess::NotRunning) {
      orca.terminate();
      if (!orca.waitForFinished(5000)) orca.kill();
      orca.waitForFinished(3000);
    }
    // Orca's speech client started it, for this test alone.
    QFile pidFile(runtime() + "/speech-dispatcher/pid/speech-dispatcher.pid");
    if (pidFile.open(QIODevice::ReadOnly)) {
      const pid_t speech = pid_t(QString::fromUtf8(pidFile.readAll()).trimmed().toInt());
      if (speech > 0) ::kill(speech, SIGTERM);
    }
    orcaTurn.reset();
    AccessibleWidgetTest::TearDown();
  }

  // Orca runs one to a user on the whole machine, so this test in suites run
  // at the same time takes turns: the turn is an abstract socket's name,
  // which the kernel frees however the test ends.
  bool awaitOrcaTurn(const QDeadlineTimer& deadline) {
    orcaTurn = foundation::FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "vesk-today-tests-orca-" + std::to_string(::getuid());
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (!orcaTurn.valid()) return false;
    const auto* at = reinterpret_cast<const sockaddr*>(&address);
    return waitFor([&] { return ::bind(orcaTurn.get(), at, length) == 0; },
                   std::chrono::milliseconds(deadline.remainingTime()));
  }

  void startOrca() {
    const QString home = scratch.filePath("orca-home");
    ASSERT_TRUE(QDir(home).mkpath(".config/speech-dispatcher"));
    ASSERT_TRUE(HandlerHome::writeFile(home + "/.asoundrc", "pcm.!default { type null }\n"));
    ASSERT_TRUE(
        HandlerHome::writeFile(home + "/.config/speech-dispatcher/speechd.conf",
                               "AudioOutputMethod \"alsa\"\n"
                               "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                               "DefaultModule espeak-ng\n"));
    auto env = environment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    env.remove("XDG_CONFIG_DIRS");
    env.remove("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    orca.setProcessEnvironment(env);
    orca.setProcessChannelMode(QProcess::MergedChannels);
    orca.setStandardOutputFile(scratch.filePath("orca.out"));
    ASSERT_TRUE(QFile::exists("/usr/bin/orca")) << "orca (scripts/packages.txt) is missing";
    // Orca refuses to start beside any process of this user named "orca",
    // whatever its session: this test in another suite (it ends within a
    // minute), or the user's own screen reader (it does not, and the test is
    // skipped). Should another start one between the look and ours, ours says
    // so and quits, and the test waits and tries again.
    const QDeadlineTimer deadline(std::chrono::seconds(150));
    ASSERT_TRUE(awaitOrcaTurn(deadline)) << "this test in another suite kept Orca for 150 s";
    for (;;) {
      if (!waitFor([&] { return !otherOrcaRuns(); },
                   std::chrono::milliseconds(deadline.remainingTime()))) {
        GTEST_SKIP() << "a screen reader of this user's runs";
      }
      orca.start("/usr/bin/python3", {"/usr/bin/orca", "--debug-file", orcaLog()});
      ASSERT_TRUE(orca.waitForStarted(5000));
      const bool speaking =
          waitFor([&] { return spoken().contains("Screen reader on.") || orca.waitForFinished(0); },
                  std::chrono::seconds(30));
      if (speaking && orca.state() == QProcess::Running) return;
      const QString said = file("orca.out");
      ASSERT_TRUE(said.contains("Another screen reader process") && !deadline.hasExpired())
          << "Orca did not start speaking: " << said.toStdString();
    }
  }

  // A process of this user named "orca" besides ours. Run by the interpreter,
  // ours bears that name too once it has started.
  bool otherOrcaRuns() const {
    const Run found =
        runProgram("pgrep", {"-u", QString::number(::getuid()), "-x", "orca"}, environment(), 5000);
    const QString ours = QString::number(orca.processId());
    for (const QString& pid : found.out.split('\n', Qt::SkipEmptyParts)) {
      if (pid.trimmed() != ours) return true;
    }
    return false;
  }

  QString orcaLog() const { return scratch.filePath("orca.log"); }
  QString file(const char* name) const {
    QFile in(scratch.filePath(name));
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
  }

  // Everything Orca has spoken, in order, one utterance an entry.
  QStringList spoken() const {
    QFile in(orcaLog());
    if (!in.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression output("SPEECH OUTPUT: '(.*)'\\s*(\\{.*\\})?$");
    QStringList said;
    for (const QByteArray& line : in.readAll().split('\n')) {
      const auto match = output.match(QString::fromUtf8(line));
      if (match.hasMatch()) said << match.captured(1).trimmed();
    }
    return said;
  }
  // Waits until Orca has said `words` as an utterance of its own since the
  // first `from` utterances; returns whether it did.
  // Orca, the accessibility bus and the window manager all answer slowly on a
  // busy machine: a generous bound, which a passing test never waits out.
  static constexpr std::chrono::seconds kSpeechWait{60};
  bool awaitSpoken(const QString& words, qsizetype from,
                   std::chrono::milliseconds timeout = kSpeechWait) const {
    return waitFor([&] { return spoken().mid(from).contains(words); }, timeout);
  }
  // Orca's utterances since the first `from`, key echo left out.
  QStringList saidSince(qsizetype from) const {
    QStringList said = spoken().mid(from);
    said.removeIf([](const QString& words) { return words == "tab" || words.endsWith("shift"); });
    return said;
  }

  QProcess orca;
  foundation::FileDescriptor orcaTurn;
};

TEST_F(ScreenReaderTest, OrcaSaysTheTimeAtTheKnobKeepsQuietWhilePlayingAndSaysANewTrack) {
  startWindowManager();
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state()["playing"].toBool(); }));
  startToday();
  awaitTree([](const QJsonObject& t) { return text(t, "titleLabel") == "Morning Tram"; });
  ASSERT_NO_FATAL_FAILURE(startOrca());
  if (IsSkipped()) return;

  // Brought to the front, the window says what plays.
  qsizetype from = spoken().size();
  activateByRelaunch();
  EXPECT_TRUE(awaitSpoken("Morning Tram by The Lantern Choir frame.", from))
      << saidSince(from).join(" | ").toStdString();

  // The buttons as they always were, then the slider: its value in seconds,
  // and the time at the knob of the track's length, in the player's form.
  for (const char* button :
       {"Previous track push button.", "Pause push button.", "Next track push button."}) {
    from = spoken().size();
    ASSERT_TRUE(xdotool({"key", "Tab"}));
    EXPECT_TRUE(awaitSpoken(button, from)) << saidSince(from).join(" | ").toStdString();
  }
  from = spoken().size();
  ASSERT_TRUE(xdotool({"key", "Tab"}));
  ASSERT_TRUE(waitFor([&] { return saidSince(from).size() >= 2; }, kSpeechWait))
      << saidSince(from).join(" | ").toStdString();
  const QStringList atSlider = saidSince(from);
  const auto value = QRegularExpression("^Seek position slider (\\d+)\\.$").match(atSlider[0]);
  ASSERT_TRUE(value.hasMatch()) << atSlider[0].toStdString();
  const auto words = QRegularExpression("^(\\d+:\\d\\d) of (\\d+:\\d\\d)\\.$").match(atSlider[1]);
  ASSERT_TRUE(words.hasMatch()) << atSlider[1].toStdString();
  const int total =
      clockSeconds(state()["elapsed"].toString()) + clockSeconds(state()["remaining"].toString());
  EXPECT_EQ(clockSeconds(words.captured(2)), total);
  EXPECT_LE(std::abs(clockSeconds(words.captured(1)) - value.captured(1).toInt()), 1);

  // Ten seconds of playing with the slider focused: at most one utterance.
  from = spoken().size();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  EXPECT_LE(saidSince(from).size(), 1) << saidSince(from).join(" | ").toStdString();

  // The user's move is said: the new value, in seconds.
  from = spoken().size();
  ASSERT_TRUE(xdotool({"key", "Right"}));
  ASSERT_TRUE(waitFor([&] { return !saidSince(from).isEmpty(); }, kSpeechWait))
      << "the move was not said";
  bool moved = false;
  const int movedTo = saidSince(from)[0].toInt(&moved);
  EXPECT_TRUE(moved && movedTo > value.captured(1).toInt()) << saidSince(from)[0].toStdString();

  // A new track is said once, by its title and artist.
  from = spoken().size();
  command("vesk://next");
  const QString next = "notification " + playing() + ".";
  EXPECT_TRUE(awaitSpoken(next, from)) << saidSince(from).join(" | ").toStdString();
  std::this_thread::sleep_for(std::chrono::seconds(2));  // any repeat would have come
  EXPECT_EQ(saidSince(from).count(next), 1) << saidSince(from).join(" | ").toStdString();
}

TEST_F(AccessibleWidgetTest, TheMenuIsReadAsAMenuOfItemsThatFollowTheHighlight) {
  const QString record = installRecordingHandler();
  startWithTwoPlayers();
  const QJsonObject closed = accessibleTree();
  ASSERT_EQ(children(closed).size(), 1);
  EXPECT_EQ(children(closed)[0].toObject()["description"].toString(), "Playing in mpv");

  QProcess listener;
  ASSERT_TRUE(listen(listener, 6));
  pointInto();
  ASSERT_TRUE(xdotool({"key", "--delay", "200", "Menu", "Down"}));
  ASSERT_TRUE(waitFor([&] { return menuPlace().has_value(); })) << "no menu came";

  // The window's last child while it is open.
  const QJsonArray shown = children(children(accessibleTree())[0].toObject());
  ASSERT_FALSE(shown.isEmpty());
  const QJsonObject menu = shown.last().toObject();
  EXPECT_EQ(menu["role"].toString(), "popup menu") << QJsonDocument(menu).toJson().toStdString();
  QStringList items, checked;
  for (const auto& entry : children(menu)) {
    const QJsonObject item = entry.toObject();
    items << item["name"].toString();
    EXPECT_EQ(item["role"].toString(), "menu item");
    EXPECT_TRUE(item["actions"].toArray().contains("Press"));
    if (item["states"].toArray().contains("checked")) checked << item["name"].toString();
  }
  EXPECT_EQ(items, (QStringList{"Alpha", "mpv", "Keep above other windows", "Start at login",
                                "Dark look", "Light look", "The desktop's look", "Quit"}));
  EXPECT_EQ(checked, (QStringList{"mpv", "Dark look"})) << "the followed player and the look";

  const QStringList heard = heardBy(listener);
  const QStringList focused = namesIn(heard, "focus ");
  EXPECT_EQ(focused, (QStringList{"Alpha", "mpv"})) << heard.join(" | ").toStdString();

  const Run pressed = atspi({"press", "Alpha"});
  ASSERT_EQ(pressed.exitCode, 0) << pressed.err.toStdString();
  ASSERT_TRUE(waitFor([&] { return !recordedURLs(record).isEmpty(); }));
  EXPECT_EQ(recordedURLs(record), QStringList{"vesk://choosePlayer?id=alpha.instance7"});
  EXPECT_TRUE(waitFor([&] { return !menuPlace(); }));
}

}  // namespace
