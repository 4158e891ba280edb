// The widget's own menu as the host makes it: the widget's items, then the
// host's, each showing how things stand and changing them for good.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sstream>

#include "host/HostSettings.h"
#include "host/WidgetMenu.h"

namespace {

using appkit::MenuItem;
using appkit::WindowLevel;

// Each path lies in a temporary folder of the test's own, which QTemporaryDir removes at the end,
// so choices written by the menu leave the user's configuration alone. The folder starts empty: no
// choice is kept and no autostart entry exists until a test makes one.
class WidgetMenuTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no menu is built on a folder that
  // could not be made.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string settingsPath() const {
    return dir.filePath("config/vesk-today/settings.json").toStdString();
  }
  std::string lookPath() const {
    return dir.filePath("config/vesk-today/appearance.json").toStdString();
  }
  std::string entryPath() const {
    return dir.filePath("config/autostart/vesk-today.desktop").toStdString();
  }
  // Each call makes new settings objects over the same paths, while the window, the look, the
  // error stream and the quit count belong to the fixture. The quit action holds the fixture's
  // address, so a menu must not outlive it.
  std::unique_ptr<host::WidgetMenu> menu(host::WidgetMenu::Items widgetItems = {}) {
    return std::make_unique<host::WidgetMenu>(
        window, std::move(widgetItems), host::HostSettings(settingsPath()),
        host::Autostart(entryPath()), look, host::LookSetting(lookPath()), [this] { ++quits; },
        err);
  }
  // Each item as "* title" when checked, "  title" when not, "--" a line.
  static std::vector<std::string> shown(const std::vector<MenuItem>& items) {
    std::vector<std::string> lines;
    for (const MenuItem& item : items) {
      // The inner parentheses are needed: without them + would join the title to the unchecked
      // mark only, and a checked item would show as a bare "* ".
      lines.push_back(item.isSeparator() ? "--" : (item.checked ? "* " : "  ") + item.title);
    }
    return lines;
  }
  // Runs the first item with this title and returns at once. A title that is not there fails the
  // test rather than passing silently.
  static void choose(const std::vector<MenuItem>& items, const std::string& title) {
    for (const MenuItem& item : items) {
      if (item.title == title) return item.action();
    }
    ADD_FAILURE() << "no item " << title;
  }

  QTemporaryDir dir;
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  // Built from the window, so it has to stay declared after it: members are initialised in the
  // order of declaration.
  host::WindowLook look{window, host::LookChoice::Dark};
  std::ostringstream err;
  int quits = 0;
};

TEST_F(WidgetMenuTest, TheWidgetsItemsComeFirstThenTheHostsAndQuitLast) {
  // The actions can be empty because these items are only shown here, never chosen.
  const auto widget = [] {
    return std::vector<MenuItem>{MenuItem::check("Alpha", false, {}),
                                 MenuItem::check("mpv", true, {})};
  };
  const std::vector<std::string> host = {"  Keep above other windows",
                                         "  Start at login",
                                         "--",
                                         "* Dark look",
                                         "  Light look",
                                         "  The desktop's look",
                                         "--",
                                         "  Quit"};
  // The line between the two groups belongs to the case with widget items; without them the menu
  // starts straight at the host's first item.
  std::vector<std::string> all = {"  Alpha", "* mpv", "--"};
  all.insert(all.end(), host.begin(), host.end());
  EXPECT_EQ(shown(menu(widget)->items()), all);
  const auto plain = menu();
  EXPECT_EQ(shown(plain->items()), host);
  choose(plain->items(), "Quit");
  EXPECT_EQ(quits, 1);
}

TEST_F(WidgetMenuTest, KeepAboveMovesTheWindowAtOnceAndIsRememberedBesideThePlace) {
  const auto shownMenu = menu();
  // Set after the menu is made, so that only the choice below can account for the window being
  // above.
  window->setLevel(WindowLevel::Below);
  choose(shownMenu->items(), "Keep above other windows");
  EXPECT_EQ(window->level(), WindowLevel::Above);
  // A new HostSettings on the same path reads what reached the file, not what the menu remembers.
  EXPECT_EQ(host::HostSettings(settingsPath()).keepAbove(), true);
  EXPECT_EQ(shown(shownMenu->items())[0], "* Keep above other windows");
  choose(shownMenu->items(), "Keep above other windows");
  EXPECT_EQ(window->level(), WindowLevel::Below);
  // Turning it off stores false. An absent choice would be nullopt, which does not equal false.
  EXPECT_EQ(host::HostSettings(settingsPath()).keepAbove(), false);
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(WidgetMenuTest, StartAtLoginWritesAndRemovesTheAutostartEntry) {
  const auto shownMenu = menu();
  choose(shownMenu->items(), "Start at login");
  QFile entry(QString::fromStdString(entryPath()));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << err.str();
  EXPECT_TRUE(entry.readAll().contains("Exec=")) << "names this program";
  EXPECT_EQ(shown(shownMenu->items())[1], "* Start at login");
  choose(shownMenu->items(), "Start at login");
  // Turned off, the entry is gone altogether, not merely marked as disabled.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(entryPath())));
  EXPECT_EQ(shown(shownMenu->items())[1], "  Start at login");
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(WidgetMenuTest, ALookChosenIsWornAtOnceAndKeptForTheNextRun) {
  const auto shownMenu = menu();
  const auto appearance = [&] { return window->appearance()->name(); };
  // The fixture's look starts as Dark, so this name is what choosing "Dark look" has to bring
  // back.
  const auto darkLook = appearance();
  choose(shownMenu->items(), "Light look");
  EXPECT_NE(appearance(), darkLook);
  EXPECT_EQ(host::LookSetting(lookPath()).load(), host::LookChoice::Light);
  EXPECT_EQ(shown(shownMenu->items())[4], "* Light look");
  choose(shownMenu->items(), "Dark look");
  EXPECT_EQ(appearance(), darkLook);
  EXPECT_EQ(host::LookSetting(lookPath()).load(), host::LookChoice::Dark);
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(WidgetMenuTest, WhatCannotBeKeptIsSaidAndTheWindowStillMoves) {
  // A file where the settings' folder would be.
  ASSERT_TRUE(QDir(dir.path()).mkpath("config"));
  QFile blocker(dir.filePath("config/vesk-today"));
  // Opening for writing creates the file, and no folder can then be made at that name for
  // settings.json.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  choose(menu()->items(), "Keep above other windows");
  EXPECT_EQ(window->level(), WindowLevel::Above);
  EXPECT_NE(err.str().find("cannot keep the choice in " + settingsPath()), std::string::npos)
      << err.str();
}

TEST(HostSettingsTest, OnlyABooleanIsAChoiceAndOtherMembersAreKept) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("settings.json").toStdString();
  const host::HostSettings settings(path);
  EXPECT_EQ(settings.keepAbove(), std::nullopt) << "never chosen";
  // A number, an array at the root, a string and a cut-off object: each reads as never chosen, not
  // as false.
  for (const QByteArray& bytes : {QByteArray("{\"keepAbove\": 1}"), QByteArray("[true]"),
                                  QByteArray("{\"keepAbove\": \"true\"}"), QByteArray("{")}) {
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    // Closing flushes the buffered bytes; settings was made before the loop and must see each new
    // content, so it reads the file per call.
    out.close();
    EXPECT_EQ(settings.keepAbove(), std::nullopt) << bytes.toStdString();
  }
  {
    QFile out(QString::fromStdString(path));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write("{\"appearance\": \"light\"}");
  }
  ASSERT_TRUE(settings.setKeepAbove(true));
  EXPECT_EQ(settings.keepAbove(), true);
  QFile in(QString::fromStdString(path));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // Looks for the member without a space after the colon, so the check also depends on the file
  // being written compactly.
  EXPECT_TRUE(in.readAll().contains("\"appearance\":\"light\""));
}

}  // namespace
