// What screen readers see of a window of self-drawing views, through Qt's
// accessibility: the tree, the roles and names, pressing and setting values.
// The events that announce changes need a live bridge: the e2e tests hear
// them through a real AT-SPI client.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>

#include "platform/appkit/controls/Button.h"
#include "platform/appkit/controls/Slider.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "tests/platform/appkit/ManualTime.h"

using foundation::Rect;

namespace {
// Keeps the controls that sent an action, in order. The raw pointers serve to compare identity and
// do not keep a control alive.
struct Presses {
  void pressed(const appkit::Control::Sender& sender) { senders.push_back(sender.get()); }
  std::vector<appkit::Control*> senders;
};

// Below the text, a row of: slider on the right, buttons on the left (made
// in the other order, so the tree's order is not the reading order).
struct Scene {
  // Builds and shows the window with its views. Text at y 5 comes first in reading order; the
  // slider at y 40 and the buttons at y 38 count as one row, read from left to right, although the
  // slider is added first.
  Scene() {
    window->setTitle("vesk-today");
    window->setFrame(Rect(0, 0, 200, 80));
    window->setContentView(root);
    text->setFrame(Rect(10, 5, 180, 20));
    text->setStringValue("Morning Tram");
    slider->setFrame(Rect(100, 40, 90, 15));
    slider->setAccessibilityLabel("Seek position");
    // The text is fetched through `this` when it is asked for, so the scene must stay where it was
    // built.
    slider->setAccessibilityValueDescriptionProvider([this] { return elapsed; });
    for (const auto& b : {next, hiddenOne}) {
      b->setFrame(b == next ? Rect(10, 38, 20, 20) : Rect(40, 38, 20, 20));
      b->setTarget(presses);
      b->setAction(&Presses::pressed);
    }
    slider->setTarget(presses);
    slider->setAction(&Presses::pressed);
    next->setAccessibilityLabel("Next track");
    hiddenOne->setAccessibilityLabel("Play");
    hiddenOne->setHidden(true);
    // `plain` has neither a label nor a frame and is missing from the lists the tests expect.
    for (const auto& v :
         std::vector<std::shared_ptr<appkit::View>>{slider, next, hiddenOne, plain, text}) {
      root->addSubview(v);
    }
    window->show();
    settle();
  }
  // A delivery, then time for the window's next frame.
  void settle() {
    foundation::RunLoop::deliver([] {});
    // The clock is manual, so frames come due only when the test moves time on, here by 0.1 s.
    time.loop->runUntil(time.now() + 0.1);
    window->displayIfNeeded();
  }
  QAccessibleInterface* accessible() const { return window->surface()->accessibleRoot(); }
  // Gives each child as its role number and name, such as "<role> Next track", so one comparison
  // covers order, roles and names together. `entry` must build the same format.
  std::vector<std::string> children() const {
    std::vector<std::string> seen;
    for (int i = 0; i < accessible()->childCount(); ++i) {
      QAccessibleInterface* child = accessible()->child(i);
      seen.push_back(std::to_string(int(child->role())) + " " +
                     child->text(QAccessible::Name).toStdString());
    }
    return seen;
  }

  // Declared first, so the manual clock and run loop are in place before the window and views are
  // made, and are removed only after those members are destroyed.
  ManualTime time;
  std::shared_ptr<Presses> presses = std::make_shared<Presses>();
  std::string elapsed = "0:42";
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::TextField> text = std::make_shared<appkit::TextField>();
  std::shared_ptr<appkit::Slider> slider = std::make_shared<appkit::Slider>();
  std::shared_ptr<appkit::Button> next = std::make_shared<appkit::Button>();
  std::shared_ptr<appkit::Button> hiddenOne = std::make_shared<appkit::Button>();
  std::shared_ptr<appkit::View> plain = std::make_shared<appkit::View>();
};

std::string entry(QAccessible::Role role, const char* name) {
  return std::to_string(int(role)) + " " + name;
}
}  // namespace

TEST(AccessibilityTest, TheWindowListsItsShownViewsInReadingOrder) {
  Scene s;
  QAccessibleInterface* window = s.accessible();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "vesk-today");
  EXPECT_EQ(window->object(), s.window->surface());
  EXPECT_EQ(s.children(), (std::vector<std::string>{entry(QAccessible::StaticText, "Morning Tram"),
                                                    entry(QAccessible::Button, "Next track"),
                                                    entry(QAccessible::Slider, "Seek position")}));
  QAccessibleInterface* slider = window->child(2);
  EXPECT_EQ(slider->parent(), window);
  EXPECT_EQ(window->indexOfChild(slider), 2);
  EXPECT_EQ(slider->text(QAccessible::Value), "0:42");
  EXPECT_EQ(window->child(1), window->child(1)) << "one accessible per view, kept";

  // The application lists the window: without it a screen reader saw none.
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  bool listed = false;
  // Looks for the window by pointer among the application's children, so other windows listed
  // there do not matter.
  for (int i = 0; i < app->childCount(); ++i) listed |= app->child(i) == window;
  EXPECT_TRUE(listed);

  // The list must follow at once, with no settle in between. The newly shown button at x 40 falls
  // between the one at x 10 and the slider at x 100.
  s.hiddenOne->setHidden(false);
  s.text->setHidden(true);
  EXPECT_EQ(s.children(), (std::vector<std::string>{entry(QAccessible::Button, "Next track"),
                                                    entry(QAccessible::Button, "Play"),
                                                    entry(QAccessible::Slider, "Seek position")}));
}

TEST(AccessibilityTest, PressingAndSettingTheValueAreTheUsersOwnActions) {
  Scene s;
  // The indexes follow the reading order with `hiddenOne` left out: text 0, next button 1, slider
  // 2.
  QAccessibleInterface* next = s.accessible()->child(1);
  QAccessibleInterface* slider = s.accessible()->child(2);
  ASSERT_NE(next->actionInterface(), nullptr);
  EXPECT_EQ(next->actionInterface()->actionNames(),
            QStringList{QAccessibleActionInterface::pressAction()});
  EXPECT_EQ(s.accessible()->child(0)->actionInterface(), nullptr) << "text is not pressed";
  next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(s.presses->senders, std::vector<appkit::Control*>{s.next.get()});

  QAccessibleValueInterface* value = slider->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->minimumValue().toDouble(), 0.0);
  EXPECT_EQ(value->maximumValue().toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 0.01);
  value->setCurrentValue(0.4);
  EXPECT_DOUBLE_EQ(s.slider->doubleValue(), 0.4);
  value->setCurrentValue(7.0);  // clamped, as a drag past the end is
  EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 1.0);
  // Text that is no number must leave the slider at 1.0. QVariant converts "soon" to 0, so using
  // the result unchecked would send the slider to its start.
  value->setCurrentValue(QString("soon"));
  EXPECT_DOUBLE_EQ(s.slider->doubleValue(), 1.0);
  // One press plus the changes to 0.4 and 1.0 make three; the refused text sent nothing.
  EXPECT_EQ(s.presses->senders.size(), 3u) << "two value changes sent the action";

  // Gone views are no longer valid, and no longer listed.
  QAccessibleInterface* text = s.accessible()->child(0);
  // The scene still owns the text view, so the view itself lives on. Leaving the window is what
  // must make its accessible invalid, and the interface fetched before the removal must still be
  // there to say so. The next button and the slider remain, hence two children.
  s.text->removeFromSuperview();
  EXPECT_FALSE(text->isValid());
  EXPECT_EQ(s.accessible()->childCount(), 2);
}
