// A window's own menu: the model's keys, and the menu window opened by a
// right click or the keyboard, chosen from with the mouse or the keys, and
// seen by screen readers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "platform/appkit/controls/Button.h"
#include "platform/appkit/desktop/Menu.h"
#include "platform/appkit/desktop/MenuWindow.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "tests/platform/appkit/ManualTime.h"

using appkit::ManualTime;

using appkit::KeyEvent;
using appkit::Menu;
using appkit::MenuItem;
using foundation::Rect;
using Key = KeyEvent::Key;

namespace {

// The tests count on this order: Alpha is 0 and ticked, Beta is 1 and unticked, the separator is 2
// and Quit is 3. The actions keep the raw `chosen` pointer, so the list has to outlive them; with
// null they do nothing.
std::vector<MenuItem> items(std::vector<std::string>* chosen = nullptr) {
  // Each action holds its own copy of the title, because `what` is gone once `note` returns.
  const auto note = [chosen](std::string what) {
    return [chosen, what] {
      if (chosen) chosen->push_back(what);
    };
  };
  return {MenuItem::check("Alpha", true, note("Alpha")),
          MenuItem::check("Beta", false, note("Beta")), MenuItem::separator(),
          MenuItem::command("Quit", note("Quit"))};
}

TEST(MenuTest, TheKeysMoveRoundTheItemsPassingSeparators) {
  struct Case {
    std::vector<Key> keys;
    std::optional<std::size_t> highlighted;
    Menu::KeyOutcome last;
  };
  // Each row gives the keys, the index highlighted after all of them, and the outcome of the last
  // key alone. Three Downs go 0, 1, 3, since index 2 is the separator; a fourth wraps to 0. End
  // then Up goes 3, 1 for the same reason.
  const std::vector<Case> cases = {
      {{Key::Down}, 0, Menu::KeyOutcome::Moved},
      {{Key::Up}, 3, Menu::KeyOutcome::Moved},
      {{Key::Down, Key::Down, Key::Down}, 3, Menu::KeyOutcome::Moved},  // over the separator
      {{Key::Down, Key::Down, Key::Down, Key::Down}, 0, Menu::KeyOutcome::Moved},
      {{Key::End, Key::Up}, 1, Menu::KeyOutcome::Moved},
      {{Key::End, Key::Home}, 0, Menu::KeyOutcome::Moved},
      {{Key::Return}, std::nullopt, Menu::KeyOutcome::Ignored},  // nothing to choose yet
      {{Key::Down, Key::Return}, 0, Menu::KeyOutcome::Chosen},
      {{Key::Down, Key::Space}, 0, Menu::KeyOutcome::Chosen},
      {{Key::Down, Key::Escape}, 0, Menu::KeyOutcome::Closed},
      {{Key::ContextMenu}, std::nullopt, Menu::KeyOutcome::Closed},
      {{Key::Down, Key::Left, Key::Tab}, 0, Menu::KeyOutcome::Ignored},
  };
  for (const Case& c : cases) {
    // A fresh menu for each row, so no highlight carries over and the first key meets a menu with
    // nothing highlighted.
    Menu menu(items());
    Menu::KeyOutcome outcome = Menu::KeyOutcome::Ignored;
    for (const Key key : c.keys) outcome = menu.handleKey(key);
    EXPECT_EQ(menu.highlightedIndex(), c.highlighted) << c.keys.size() << " keys";
    EXPECT_EQ(outcome, c.last) << c.keys.size() << " keys";
  }

  // With nothing to land on, Down still reports Moved while the highlight stays empty, so Moved
  // alone doesn't prove that an item is highlighted.
  Menu onlyLines({MenuItem::separator(), MenuItem::separator()});
  EXPECT_EQ(onlyLines.handleKey(Key::Down), Menu::KeyOutcome::Moved);
  EXPECT_EQ(onlyLines.highlightedIndex(), std::nullopt);
  onlyLines.highlightItem(1);
  EXPECT_EQ(onlyLines.highlightedIndex(), std::nullopt) << "a separator is never highlighted";
}

// A shown window with a button, and a menu of four lines on it.
struct MenuScene {
  MenuScene() {
    window->setFrame(Rect(100, 100, 200, 60));
    window->setContentView(root);
    button->setFrame(Rect(10, 10, 30, 20));
    root->addSubview(button);
    // The provider captures `this`, so a scene must stay where it was built and not be copied or
    // moved.
    window->setMenuProvider([this] { return items(&chosen); });
    window->show();
  }
  // Needs an open menu, as the pointer is dereferenced unchecked; tests that may have closed it
  // look at `shownMenu()` instead.
  appkit::MenuWindow& menu() const { return *window->shownMenu(); }
  // A mouse event at a point of the menu's window (points), through Qt.
  void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    appkit::MenuWindow& shown = menu();
    // Qt reports the buttons held after the event, so a release of the only button holds none. A
    // move passes NoButton and so holds none either.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, at, shown.mapToGlobal(at), button, held, Qt::NoModifier);
    // `sendEvent` delivers before it returns, so a test can check the result on its next line.
    QGuiApplication::sendEvent(&shown, &event);
  }
  // `mouse` looks the menu up again for the release, so the press on an item has to leave the menu
  // open.
  void clickItem(std::size_t index) {
    const QPointF centre = menu().itemRect(index).center();
    mouse(QEvent::MouseButtonPress, centre);
    mouse(QEvent::MouseButtonRelease, centre);
  }
  // Sends only the press, to the window's surface; the matching release is left to the test, which
  // can aim it at the menu.
  void rightClickWindowAt(QPointF at) {
    QMouseEvent event(QEvent::MouseButtonPress, at, window->surface()->mapToGlobal(at),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QGuiApplication::sendEvent(window->surface(), &event);
  }

  ManualTime time;
  // Declared before `window`: members are destroyed in reverse order, so the list is still there
  // when the scene lets go of the window whose provider writes to it.
  std::vector<std::string> chosen;
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::Button> button = std::make_shared<appkit::Button>();
};

TEST(MenuWindowTest, ARightClickOpensItAtThePointerAndAChoiceRunsOnceItHasClosed) {
  MenuScene s;
  s.rightClickWindowAt({50, 30});
  ASSERT_NE(s.window->shownMenu(), nullptr);
  EXPECT_EQ(s.menu().geometry().topLeft(), s.window->surface()->mapToGlobal(QPoint(50, 30)));
  EXPECT_EQ(s.menu().menu().highlightedIndex(), std::nullopt) << "the mouse highlights nothing";

  // The pointer highlights what it is over; the separator is nothing.
  s.mouse(QEvent::MouseMove, s.menu().itemRect(1).center(), Qt::NoButton);
  EXPECT_EQ(s.menu().menu().highlightedIndex(), 1u);
  s.mouse(QEvent::MouseMove, s.menu().itemRect(2).center(), Qt::NoButton);
  EXPECT_EQ(s.menu().menu().highlightedIndex(), std::nullopt);

  // The release of the press that opened it chooses nothing.
  s.mouse(QEvent::MouseButtonRelease, s.menu().itemRect(0).center(), Qt::RightButton);
  // The right button's release was over Alpha, an item that could be chosen, and still the menu
  // stays open.
  EXPECT_NE(s.window->shownMenu(), nullptr);
  EXPECT_TRUE(s.chosen.empty());

  s.clickItem(2);  // the separator
  EXPECT_NE(s.window->shownMenu(), nullptr);
  s.clickItem(1);
  EXPECT_EQ(s.window->shownMenu(), nullptr);
  // Exactly one entry also shows that the earlier release and the click on the separator ran no
  // action.
  EXPECT_EQ(s.chosen, std::vector<std::string>{"Beta"});
}

TEST(MenuWindowTest, AClickOutsideEscapeOrAPressOnTheWindowClosesItChoosingNothing) {
  MenuScene s;
  // The first closer's point is in the menu's coordinates, so -20, -20 lies above and left of it.
  // The third's is in the window's, inside its 200 by 60. The last moves the window by 40 without
  // any key or click.
  const std::vector<std::function<void()>> closers = {
      [&] {
        s.mouse(QEvent::MouseButtonPress, {-20, -20});
      },
      [&] {
        s.window->sendKeyEvent({Key::Escape, false});
      },
      [&] {
        s.window->sendEvent({appkit::Event::Type::MouseDown, {150, 40}, 0});
      },
      [&] { s.window->setFrame(Rect(140, 100, 200, 60)); },
  };
  for (std::size_t i = 0; i < closers.size(); ++i) {
    // Each closer gets a newly opened menu, since the one before has closed its own.
    s.rightClickWindowAt({50, 30});
    ASSERT_NE(s.window->shownMenu(), nullptr) << i;
    closers[i]();
    EXPECT_EQ(s.window->shownMenu(), nullptr) << i;
  }
  EXPECT_TRUE(s.chosen.empty());
}

TEST(MenuWindowTest, TheMenuKeyOpensItBeneathTheFocusAndTheKeysChoose) {
  MenuScene s;
  // With nothing focused, near the window's corner.
  ASSERT_TRUE(s.window->sendKeyEvent({Key::ContextMenu, false}));
  ASSERT_NE(s.window->shownMenu(), nullptr);
  EXPECT_EQ(s.menu().geometry().topLeft(), s.window->surface()->mapToGlobal(QPoint(8, 8)));
  EXPECT_EQ(s.menu().menu().highlightedIndex(), 0u) << "the keyboard starts on the first item";
  // Closed first because the menu key, pressed in an open menu, closes it and would not open a
  // second one.
  s.window->sendKeyEvent({Key::Escape, false});

  s.window->makeFirstResponder(s.button);
  ASSERT_TRUE(s.window->sendKeyEvent({Key::ContextMenu, false}));
  // Beneath the focused button, at its left edge.
  EXPECT_EQ(s.menu().geometry().topLeft(), s.window->surface()->mapToGlobal(QPoint(10, 30)));
  // While it is open every key is the menu's: Tab leaves the focus alone.
  EXPECT_TRUE(s.window->sendKeyEvent({Key::Tab, false}));
  EXPECT_EQ(s.window->firstResponder(), s.button);
  // Tab left the highlight on item 0, so Up wraps to 3 and Return chooses Quit.
  s.window->sendKeyEvent({Key::Up, false});
  s.window->sendKeyEvent({Key::Return, false});
  EXPECT_EQ(s.window->shownMenu(), nullptr);
  EXPECT_EQ(s.chosen, std::vector<std::string>{"Quit"});
}

TEST(MenuWindowTest, NoItemsOrNoShownWindowMeansNoMenu) {
  MenuScene s;
  s.window->setMenuProvider([] { return std::vector<MenuItem>{}; });
  s.rightClickWindowAt({50, 30});
  EXPECT_EQ(s.window->shownMenu(), nullptr);
  EXPECT_FALSE(s.window->sendKeyEvent({Key::ContextMenu, false}));
  s.window->setMenuProvider([] { return items(); });
  // The provider gives items again by now, so the hidden window is the only reason left for no
  // menu.
  s.window->hide();
  s.window->showMenu({50, 30}, true);
  EXPECT_EQ(s.window->shownMenu(), nullptr);
}

TEST(MenuWindowTest, ItStaysOnTheScreenAndCutsAVeryLongTitle) {
  MenuScene s;
  s.window->setMenuProvider([] {
    return std::vector<MenuItem>{MenuItem::command(std::string(5000, 'x'), {}),
                                 MenuItem::command("Quit", {})};
  });
  const QRect area = s.window->surface()->screen()->availableGeometry();
  // Opened at the screen's bottom right corner: it opens up and to the left.
  const QPoint corner = area.bottomRight() - s.window->surface()->mapToGlobal(QPoint(0, 0));
  s.window->showMenu({double(corner.x()), double(corner.y())}, false);
  ASSERT_NE(s.window->shownMenu(), nullptr);
  const QRect placed = s.menu().geometry();
  EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y();
  // `QRect::right()` is left + width - 1. A menu whose left + width equals the corner's x
  // therefore ends one pixel before it; the bottom works the same way.
  EXPECT_EQ(placed.right(), area.right() - 1);
  EXPECT_EQ(placed.bottom(), area.bottom() - 1);
  EXPECT_LE(placed.width(), appkit::MenuWindow::kWidestText + 60);
}

TEST(MenuWindowTest, AScreenReaderSeesAMenuOfItemsAfterTheViewsAndPressesOne) {
  MenuScene s;
  s.button->setAccessibilityLabel("Play");
  QAccessibleInterface* window = s.window->surface()->accessibleRoot();
  // Counted before the menu opens: the menu is added after the views, so this count is also its
  // index.
  const int views = window->childCount();
  s.window->sendKeyEvent({Key::ContextMenu, false});
  ASSERT_EQ(window->childCount(), views + 1);
  QAccessibleInterface* menu = window->child(views);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
  EXPECT_EQ(menu->parent(), window);
  EXPECT_EQ(window->indexOfChild(menu), views);
  // Without the separator the indices shift: Quit is child 2 here but item 3 in the menu.
  ASSERT_EQ(menu->childCount(), 3) << "the separator is left out";

  QAccessibleInterface* alpha = menu->child(0);
  QAccessibleInterface* beta = menu->child(1);
  QAccessibleInterface* quit = menu->child(2);
  EXPECT_EQ(alpha->role(), QAccessible::MenuItem);
  EXPECT_EQ(alpha->text(QAccessible::Name), "Alpha");
  EXPECT_TRUE(alpha->state().checkable && alpha->state().checked);
  EXPECT_TRUE(alpha->state().focused) << "highlighted from the keyboard";
  EXPECT_TRUE(beta->state().checkable);
  EXPECT_FALSE(beta->state().checked || beta->state().focused);
  EXPECT_FALSE(quit->state().checkable);
  EXPECT_EQ(quit->text(QAccessible::Name), "Quit");
  EXPECT_EQ(menu->indexOfChild(quit), 2);
  EXPECT_TRUE(menu->rect().contains(quit->rect()));

  auto* press = beta->actionInterface();
  ASSERT_NE(press, nullptr);
  // Pressing closes the menu, so the item and menu interfaces fetched above are not used after
  // this.
  press->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(s.chosen, std::vector<std::string>{"Beta"});
  EXPECT_EQ(window->childCount(), views) << "closed, it is gone";
}

}  // namespace
