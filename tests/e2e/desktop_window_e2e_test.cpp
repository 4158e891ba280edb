// The widget as a citizen of a real desktop: its window under a real window
// manager (openbox) on an X server of the test's own, read back with xprop and
// driven with xdotool as a person would.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRegularExpression>
#include <map>
#include <memory>
#include <vector>

#include "TodayFixture.h"
#include "tests/platform/appkit/desktop/VirtualDisplay.h"
#include "tests/player/HandlerHome.h"

using appkit::VirtualDisplay;
using e2e::TodayFixture;
using player::HandlerHome;

namespace {

class DesktopWindowTest : public TodayFixture {
 protected:
  void SetUp() override {
    TodayFixture::SetUp();
    ASSERT_TRUE(display.running()) << "Xvfb and xauth (scripts/packages.txt) must be installed";
    ASSERT_TRUE(xdg.install());
    ASSERT_TRUE(QDir(scratch.path()).mkpath("home"));
    // The handler home is the widget's alone.
    startOpenbox(windowManager);
  }

  void TearDown() override {
    for (QProcess* process : {&secondWidget, &widget}) stop(*process);
    stop(windowManager);
    TodayFixture::TearDown();
  }

  QProcessEnvironment environment() const override {
    auto env = display.environment();
    env.insert("XDG_RUNTIME_DIR", runtime());
    env.insert("HOME", scratch.filePath("home"));
    env.insert("XDG_CACHE_HOME", scratch.filePath("home/.cache"));
    xdg.addTo(env);
    return env;
  }

  // Starts vesk-today in its window and waits until the window is mapped.
  void startToday(QProcess& process, const QStringList& arguments = {},
                  std::optional<QProcessEnvironment> env = {}) {
    process.setProcessEnvironment(env ? *env : environment());
    process.start(VESK_TODAY_PROGRAM, QStringList{"--describe-file", treeFile()} + arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return place().has_value(); }, std::chrono::seconds(10)))
        << "the window did not appear";
  }

  QString run(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
  }
  QString xprop(const QStringList& arguments) const { return run("xprop", arguments); }

  // The widget's mapped windows (the frame the window manager gave it holds
  // the client; Qt's unmapped leader window carries the name too).
  QStringList windows() const {
    return run("xdotool", {"search", "--onlyvisible", "--name", "^vesk-today$"})
        .split('\n', Qt::SkipEmptyParts);
  }
  QString window() const { return windows().value(0); }

  // The window's top-left corner on the screen.
  std::optional<QPoint> place() const {
    const QString id = window();
    if (id.isEmpty()) return std::nullopt;
    const QString info = run("xwininfo", {"-id", id});
    const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(info);
    const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info);
    if (!x.hasMatch() || !y.hasMatch() || !info.contains("IsViewable")) return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
  }

  QString treeFile() const { return scratch.filePath("tree.json"); }
  QJsonObject tree() const {
    QFile::remove(treeFile());
    ::kill(pid_t(widget.processId()), SIGUSR1);
    EXPECT_TRUE(waitFor([&] { return QFile::exists(treeFile()); })) << "no view tree written";
    QFile in(treeFile());
    if (!in.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(in.readAll()).object();
  }

  bool clickAt(QPoint onScreen) const {
    return xdotool(
        {"mousemove", QString::number(onScreen.x()), QString::number(onScreen.y()), "click", "1"});
  }

  // The pictures of the window's _NET_WM_ICON: width, height, then its
  // pixels as ARGB, one after the other.
  std::map<int, std::vector<quint32>> icons(const QString& id) const {
    const QString text = xprop({"-id", id, "-notype", "32c", "_NET_WM_ICON"});
    std::vector<quint32> values;
    for (const QString& item : text.section('=', 1).split(',', Qt::SkipEmptyParts)) {
      values.push_back(item.trimmed().toUInt());
    }
    std::map<int, std::vector<quint32>> found;
    for (std::size_t i = 0; i + 2 <= values.size();) {
      const std::size_t width = values[i], height = values[i + 1];
      if (width == 0 || width != height || i + 2 + width * height > values.size()) break;
      found[int(width)].assign(values.begin() + long(i + 2),
                               values.begin() + long(i + 2 + width * height));
      i += 2 + width * height;
    }
    return found;
  }

  QString placeFile() const { return xdg.path() + "/config/vesk-today/place.json"; }

  VirtualDisplay display;
  HandlerHome xdg;
  QProcess windowManager;
  QProcess widget;
  QProcess secondWidget;
};

TEST_F(DesktopWindowTest, TheWindowIsAWidgetOnEveryWorkspaceBelowTheOthersWithItsIcon) {
  startPlayer();
  startToday(widget);
  const QString id = window();
  const QString state = xprop({"-id", id, "_NET_WM_STATE"});
  for (const char* hint :
       {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_BELOW"}) {
    EXPECT_TRUE(state.contains(hint)) << hint << " missing from " << state.toStdString();
  }
  EXPECT_FALSE(state.contains("_NET_WM_STATE_ABOVE"));
  // A small utility window of its own fixed size, which tiling window managers float.
  EXPECT_TRUE(xprop({"-id", id, "_NET_WM_WINDOW_TYPE"})
                  .contains("= _NET_WM_WINDOW_TYPE_UTILITY, _NET_WM_WINDOW_TYPE_NORMAL"));
  const QString hints = xprop({"-id", id, "WM_NORMAL_HINTS"});
  const auto least = QRegularExpression("minimum size: (\\d+) by (\\d+)").match(hints);
  const auto most = QRegularExpression("maximum size: (\\d+) by (\\d+)").match(hints);
  ASSERT_TRUE(least.hasMatch() && most.hasMatch()) << hints.toStdString();
  EXPECT_EQ(least.captured(0).section(':', 1), most.captured(0).section(':', 1));
  EXPECT_EQ(least.captured(1), "320");
  // On every desktop. openbox keeps that in _NET_WM_DESKTOP alone: it supports
  // no _NET_WM_STATE_STICKY and drops it from the state it writes back.
  EXPECT_TRUE(xprop({"-id", id, "_NET_WM_DESKTOP"}).contains("= 4294967295"));
  ASSERT_TRUE(xdotool({"set_desktop", "1"}));
  EXPECT_TRUE(waitFor([&] { return xprop({"-root", "_NET_CURRENT_DESKTOP"}).contains("= 1"); }));
  EXPECT_TRUE(place().has_value()) << "gone on the second workspace";
  ASSERT_TRUE(xdotool({"set_desktop", "0"}));

  // The application's own icon, in the sizes its theme holds (openbox puts a
  // 48 by 48 picture of its own on a window that brings none). It follows the
  // first frame.
  EXPECT_TRUE(waitFor([&] { return icons(id).count(128) == 1; })) << "no icon";
  const auto pictures = icons(id);
  for (const int size : {16, 32, 48, 128}) EXPECT_TRUE(pictures.count(size)) << size;
  // Our own PNG decoder reads it (as it reads the player's first artwork, a
  // PNG): none of Qt's image plugins is loaded for what the start shows.
  QFile maps(QString("/proc/%1/maps").arg(widget.processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  EXPECT_FALSE(maps.readAll().contains("/imageformats/")) << "an image plugin is loaded";
  if (pictures.count(128)) {
    // The artwork tile of vesk-today.svg, orange, near its top left corner.
    const QColor tile = QColor::fromRgba(pictures.at(128)[32 * 128 + 24]);
    EXPECT_GT(tile.red(), 200);
    EXPECT_LT(tile.blue(), 130);
    EXPECT_EQ(tile.alpha(), 255);
  }

  // Below two ordinary windows even after a click on it, and out of the
  // window switcher: Alt+Tab goes between the other two alone.
  std::vector<std::unique_ptr<QProcess>> others;
  for (const char* geometry : {"300x200+250+20", "200x100+20+300"}) {
    others.push_back(std::make_unique<QProcess>());
    others.back()->setProcessEnvironment(environment());
    others.back()->setStandardErrorFile(QProcess::nullDevice());
    others.back()->start("xmessage", {"-geometry", geometry, "an ordinary window"});
  }
  const auto clients = [&] {
    return xprop({"-root", "_NET_CLIENT_LIST_STACKING"})
        .section('#', 1)
        .split(',', Qt::SkipEmptyParts);
  };
  ASSERT_TRUE(waitFor([&] { return clients().size() == 3; })) << "xmessage (x11-utils) did not map";
  const QString hexId = "0x" + QString::number(id.toULongLong(), 16);
  ASSERT_TRUE(clickAt(*place() + QPoint(6, 30)));
  QThread::msleep(300);
  EXPECT_EQ(clients().value(0).trimmed(), hexId) << clients().join(',').toStdString();
  for (int press = 0; press < 3; ++press) {
    ASSERT_TRUE(xdotool({"key", "alt+Tab"}));
    QThread::msleep(300);
    EXPECT_FALSE(xprop({"-root", "_NET_ACTIVE_WINDOW"}).contains(hexId))
        << "Alt+Tab reached the widget";
  }
  for (auto& other : others) stop(*other);

  // --above: a mini player over the other windows instead, on every workspace still.
  stop(widget);
  ASSERT_TRUE(waitFor([&] { return windows().isEmpty(); }));
  startToday(widget, {"--above"});
  const QString above = xprop({"-id", window(), "_NET_WM_STATE"});
  EXPECT_TRUE(above.contains("_NET_WM_STATE_ABOVE")) << above.toStdString();
  EXPECT_FALSE(above.contains("_NET_WM_STATE_BELOW"));
  EXPECT_TRUE(above.contains("_NET_WM_STATE_SKIP_TASKBAR"));
}

// A click on the artwork, then one on the title 200 px to the right, with no
// drag between: the window stays. A drag does move it, and the place is kept
// when the move ends, before the widget exits (here killed outright, as when
// the X server dies under it).
TEST_F(DesktopWindowTest, ClicksWithoutADragLeaveTheWindowAndADragMovesItForGood) {
  startPlayer();
  startToday(widget);
  const QPoint opened = *place();
  const QJsonObject shown = tree();
  const QRectF art = frame(shown, "albumArt");
  ASSERT_FALSE(art.isEmpty());
  const QPoint onArt = opened + art.center().toPoint();
  ASSERT_TRUE(clickAt(onArt));
  QThread::msleep(300);
  ASSERT_TRUE(clickAt(onArt + QPoint(200, 0)));
  QThread::msleep(300);
  ASSERT_TRUE(clickAt(onArt + QPoint(200, 20)));
  QThread::msleep(500);
  EXPECT_EQ(place(), opened);

  const QPoint grip = opened + QPoint(6, int(shown["height"].toDouble()) / 2);
  ASSERT_TRUE(xdotool(
      {"mousemove", QString::number(grip.x()), QString::number(grip.y()), "mousedown", "1"}));
  // A hand's first few pixels start the move; the window follows from there.
  const QPoint start = grip + QPoint(-5, 3);
  ASSERT_TRUE(xdotool({"mousemove", QString::number(start.x()), QString::number(start.y())}));
  for (int step = 1; step <= 6; ++step) {
    const QPoint at = grip + QPoint(-20, 15) * step;
    ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}));
    QThread::msleep(30);
  }
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  // The window manager takes the move over from the first few pixels on:
  // how much of the pointer's first step it sees depends on how soon the
  // widget hands over, so the window goes with the drag, give or take a step.
  const QPoint travel(-120, 90);
  const auto wentWithTheDrag = [&](QPoint at) {
    const QPoint by = at - opened;
    return (by - travel).manhattanLength() <= 35 + 10;
  };
  ASSERT_TRUE(waitFor([&] { return place() && wentWithTheDrag(*place()); }))
      << "the drag did not take the window from " << opened.x() << "," << opened.y() << " by "
      << travel.x() << "," << travel.y() << ": it is at " << place().value_or(QPoint()).x() << ","
      << place().value_or(QPoint()).y();
  // Where it comes to rest.
  QPoint moved = *place();
  for (int still = 0, looks = 0; still < 3 && looks < 50; ++looks) {
    QThread::msleep(100);
    const auto now = place();
    ASSERT_TRUE(now);
    still = *now == moved ? still + 1 : 0;
    moved = *now;
  }
  EXPECT_TRUE(wentWithTheDrag(moved)) << moved.x() << "," << moved.y();
  ASSERT_TRUE(waitFor([&] {
    QFile in(placeFile());
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QJsonObject kept = QJsonDocument::fromJson(in.readAll()).object();
    return QPoint(kept["x"].toInt(), kept["y"].toInt()) == moved;
  })) << "the place was not kept when the move ended";
  ::kill(pid_t(widget.processId()), SIGKILL);
  ASSERT_TRUE(widget.waitForFinished(5000));
  startToday(widget);
  EXPECT_EQ(place(), moved);
}

// A second vesk-today hands its options to the first and says what really
// became of the window: kept below, it is focused but stays under the window
// over it; with --above it comes over it, and --width resizes it. Snapshots
// and descriptions are never held back.
TEST_F(DesktopWindowTest, ASecondWidgetHandsItsOptionsOverAndSaysWhatHappened) {
  startPlayer();
  startToday(widget);
  const QString hexId = "0x" + QString::number(window().toULongLong(), 16);
  ASSERT_FALSE(xprop({"-root", "_NET_ACTIVE_WINDOW"}).contains(hexId)) << "active from the start";
  QProcess cover;
  cover.setProcessEnvironment(environment());
  cover.setStandardErrorFile(QProcess::nullDevice());
  const QPoint opened = *place();
  cover.start("xmessage", {"-geometry", QString("200x100+%1+%2").arg(opened.x()).arg(opened.y()),
                           "over the widget"});
  const auto stacking = [&] {
    return xprop({"-root", "_NET_CLIENT_LIST_STACKING"})
        .section('#', 1)
        .split(',', Qt::SkipEmptyParts)
        .replaceInStrings(QRegularExpression("\\s"), "");
  };
  ASSERT_TRUE(waitFor([&] { return stacking().size() == 2; })) << "xmessage did not map";

  const Run again = runProgram(VESK_TODAY_PROGRAM, {}, environment(), 10000);
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_EQ(again.out,
            "vesk-today: the widget is open already; it has the keyboard focus, but it stays "
            "below the windows over it, as a widget on the desktop does (--above keeps it over "
            "them)\n");
  // openbox lets it take the focus it asks for, and keeps it under the other.
  EXPECT_TRUE(xprop({"-root", "_NET_ACTIVE_WINDOW"}).contains(hexId));
  EXPECT_EQ(stacking().value(0), hexId);

  const Run above =
      runProgram(VESK_TODAY_PROGRAM, {"--above", "--width", "400", "--describe-file", treeFile()},
                 environment(), 10000);
  EXPECT_EQ(above.exitCode, 0) << above.err.toStdString();
  EXPECT_EQ(above.out,
            "vesk-today: the widget is open already; it was raised and has the keyboard focus\n"
            "vesk-today: it keeps above other windows from now on\n"
            "vesk-today: it is 400 points wide from now on\n");
  EXPECT_EQ(
      above.err,
      "vesk-today: --describe-file was ignored: it takes effect only when the widget starts\n");
  EXPECT_EQ(stacking().value(1), hexId);
  EXPECT_TRUE(xprop({"-id", window(), "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE"));
  EXPECT_TRUE(waitFor([&] {
    return run("xwininfo", {"-id", window()}).contains(QRegularExpression("Width: 400\n"));
  }));
  stop(cover);
  QThread::msleep(300);
  EXPECT_EQ(windows().size(), 1);
  EXPECT_EQ(widget.state(), QProcess::Running);

  const Run described = today({"--describe", "--after", "0.3"});
  EXPECT_EQ(described.exitCode, 0) << described.err.toStdString();
  EXPECT_TRUE(described.out.contains("\"titleLabel\""));
  const Run snapshot = today({"--snapshot", scratch.filePath("shot.png"), "--after", "0.3"});
  EXPECT_EQ(snapshot.exitCode, 0) << snapshot.err.toStdString();
  EXPECT_TRUE(QFile::exists(scratch.filePath("shot.png")));

  // Once the first is gone, the next one is the session's widget.
  stop(widget);
  startToday(secondWidget);
  EXPECT_EQ(windows().size(), 1);
}

TEST_F(DesktopWindowTest, WithNoHandlerTheFirstCommandSaysOnceWhatToInstall) {
  startPlayer();
  QFile::remove(xdg.path() + "/config/mimeapps.list");
  QFile::remove(xdg.path() + "/data/applications/vesk-player.desktop");
  widget.setProcessChannelMode(QProcess::SeparateChannels);
  startToday(widget);
  const QJsonObject shown = tree();
  const QPoint opened = *place();
  for (int press = 0; press < 3; ++press) {
    ASSERT_TRUE(clickAt(opened + frame(shown, "nextButton").center().toPoint()));
    QThread::msleep(300);
  }
  stop(widget);
  const QStringList lines =
      QString::fromUtf8(widget.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  const QStringList told = lines.filter("vesk://");
  ASSERT_EQ(told.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(told[0].startsWith("vesk-today: nothing handles vesk:// URLs"));
  EXPECT_TRUE(told[0].contains("xdg-mime default vesk-player.desktop x-scheme-handler/vesk"));
}

// The menu under a real window manager: "Keep above other windows" moves
// the window above the others at once, and so it opens at the next start;
// "Start at login" writes the entry --autostart writes.
TEST_F(DesktopWindowTest, TheMenusChoicesTakeEffectAtOnceAndLast) {
  startPlayer();
  startToday(widget);
  const QPointF art = frame(tree(), "albumArt").center();
  const auto menuPlace = [&]() -> std::optional<QPoint> {
    const QString info = run("xwininfo", {"-name", "vesk-today menu"});
    const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(info);
    const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info);
    if (!x.hasMatch() || !info.contains("IsViewable")) return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
  };
  // The item in `row` (rows of 24 below a border and a margin of 5): with
  // one player there are no players, so the settings come first.
  const auto choose = [&](int row) {
    const QPoint onArt = place().value_or(QPoint()) + art.toPoint();
    EXPECT_TRUE(xdotool(
        {"mousemove", QString::number(onArt.x()), QString::number(onArt.y()), "click", "3"}));
    EXPECT_TRUE(waitFor([&] { return menuPlace().has_value(); })) << "no menu came";
    const QPoint item = menuPlace().value_or(QPoint()) + QPoint(40, 5 + 24 * row + 12);
    EXPECT_TRUE(clickAt(item));
    EXPECT_TRUE(waitFor([&] { return !menuPlace(); })) << "the choice left the menu open";
  };
  const auto state = [&] { return xprop({"-id", window(), "_NET_WM_STATE"}); };

  choose(0);
  EXPECT_TRUE(waitFor([&] { return state().contains("_NET_WM_STATE_ABOVE"); }))
      << state().toStdString();
  EXPECT_FALSE(state().contains("_NET_WM_STATE_BELOW"));
  EXPECT_TRUE(state().contains("_NET_WM_STATE_SKIP_TASKBAR")) << "still a widget";
  choose(1);
  const QString entry = xdg.path() + "/config/autostart/vesk-today.desktop";
  EXPECT_TRUE(waitFor([&] { return QFile::exists(entry); })) << "no autostart entry";

  const auto opened = place();
  stop(widget);
  ASSERT_TRUE(waitFor([&] { return windows().isEmpty(); }));
  startToday(widget);
  EXPECT_EQ(place(), opened) << "it opens where it was, not at a corner";
  EXPECT_TRUE(state().contains("_NET_WM_STATE_ABOVE")) << "the choice was not kept";
  choose(0);
  EXPECT_TRUE(waitFor([&] { return state().contains("_NET_WM_STATE_BELOW"); }))
      << state().toStdString();
  choose(1);
  EXPECT_TRUE(waitFor([&] { return !QFile::exists(entry); })) << "the entry stayed";
}

}  // namespace
