// Tooltips: resting the pointer on a text field that has one shows it in a
// small window of its own; moving on, leaving, pressing or a key hides it.
#include <gtest/gtest.h>

#include <QScreen>

#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/desktop/ToolTipWindow.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "tests/platform/appkit/ManualTime.h"

using appkit::ManualTime;

using foundation::Rect;

namespace {
// A window with two text fields side by side, only the left one with a tip, on a clock that tests
// move by hand.
struct Hover {
  Hover() {
    window->setFrame(Rect(0, 0, 200, 60));
    window->setContentView(root);
    field->setFrame(Rect(10, 10, 80, 20));
    // The provider reads `tip` through `this` when it is called, so a test can change the text
    // after construction, and a Hover must not be copied or moved.
    field->setToolTipProvider([this] { return tip; });
    plain->setFrame(Rect(110, 10, 80, 20));
    root->addSubview(field);
    root->addSubview(plain);
    window->show();
  }
  void rest(double seconds) { time.loop->runUntil(time.now() + seconds); }
  QString shown() const {
    const auto* toolTip = window->shownToolTip();
    return toolTip ? toolTip->text() : QString();
  }
  // Declared before the window and views, so it is constructed before them and destroyed after
  // them.
  ManualTime time;
  std::string tip = "The whole title";
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::TextField> field = std::make_shared<appkit::TextField>();
  std::shared_ptr<appkit::TextField> plain = std::make_shared<appkit::TextField>();
};
}  // namespace

TEST(ToolTipTest, RestingOnAFieldShowsItsTipUntilThePointerMovesToAnotherView) {
  Hover h;
  h.window->pointerMoved({20, 20});
  h.rest(0.4);
  h.window->pointerMoved({30, 20});  // still moving: the wait starts again
  h.rest(0.4);
  // 0.8 s have passed since the first move but only 0.4 s since the second.
  EXPECT_EQ(h.window->shownToolTip(), nullptr);
  // Now 0.7 s after the last move, so the wait must be longer than 0.4 s and at most 0.7 s.
  h.rest(0.3);
  EXPECT_EQ(h.shown(), "The whole title");
  const QRect place = h.window->shownToolTip()->geometry();
  EXPECT_GE(place.top(), h.window->surface()->mapToGlobal(QPoint(30, 20)).y())
      << "below the pointer";

  h.window->pointerMoved({60, 22});  // within the same field it stays
  EXPECT_EQ(h.shown(), "The whole title");
  h.window->pointerMoved({120, 20});  // onto a field without a tip
  EXPECT_EQ(h.window->shownToolTip(), nullptr);
  h.rest(1.0);
  EXPECT_EQ(h.window->shownToolTip(), nullptr) << "an empty tip shows nothing";
}

TEST(ToolTipTest, LeavingPressingATypedKeyOrMovingTheWindowHidesIt) {
  Hover h;
  const std::vector<std::function<void()>> hiders = {
      [&] { h.window->pointerLeft(); },
      [&] {
        h.window->sendEvent({appkit::Event::Type::MouseDown, {20, 20}, 0});
      },
      [&] {
        h.window->sendKeyEvent({appkit::KeyEvent::Key::Tab, false});
      },
      [&] { h.window->setFrame(Rect(40, 0, 200, 60)); },
  };
  for (std::size_t i = 0; i < hiders.size(); ++i) {
    // Releases the button that the MouseDown case left pressed, so the next round starts without a
    // press.
    h.window->sendEvent({appkit::Event::Type::MouseUp, {20, 20}, 0});
    // A different x each round, 20 to 23, keeps the pointer over the field but never repeats the
    // last position.
    h.window->pointerMoved({20 + double(i), 20});
    h.rest(1.0);
    ASSERT_EQ(h.shown(), "The whole title") << i;
    hiders[i]();
    EXPECT_EQ(h.window->shownToolTip(), nullptr) << i;
    // A wait that survived the hiding would bring the tip back within this second.
    h.rest(1.0);
    EXPECT_EQ(h.window->shownToolTip(), nullptr) << i << ": no wait left running";
  }
}

TEST(ToolTipTest, AVeryLongTipIsCutAndTheWindowKeepsToTheScreen) {
  Hover h;
  h.tip = std::string(5000, 'x') + " end";
  h.window->setFrame(Rect(10000, 10000, 200, 60));  // wherever the desktop allows
  h.window->pointerMoved({20, 20});
  h.rest(1.0);
  const auto* toolTip = h.window->shownToolTip();
  ASSERT_NE(toolTip, nullptr);
  // The cut text keeps kLongestText characters and gains one, the ellipsis checked below.
  EXPECT_EQ(toolTip->text().size(), appkit::ToolTipWindow::kLongestText + 1);
  EXPECT_TRUE(toolTip->text().endsWith(QChar(0x2026)));
  const QRect area = toolTip->screen()->availableGeometry();
  EXPECT_TRUE(area.contains(toolTip->geometry().topLeft()));
}
