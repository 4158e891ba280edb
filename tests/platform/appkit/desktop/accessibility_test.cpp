// What screen readers see of a window of self-drawing views, through Qt's
// accessibility: the tree, the roles and names, pressing and setting values.
// The events that announce changes are recorded here as the window tells
// them; the e2e tests hear them through a real AT-SPI client and Orca.
#include <gtest/gtest.h>

#include <map>

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>

#include "platform/appkit/controls/Button.h"
#include "platform/appkit/controls/Slider.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/desktop/AccessibleWindow.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/appkit/drawing/DisplayText.h"
#include "tests/platform/appkit/ManualTime.h"

using appkit::ManualTime;

using foundation::Rect;

namespace {
struct Presses {
  void pressed(const appkit::Control::Sender& sender) { senders.push_back(sender.get()); }
  std::vector<appkit::Control*> senders;
};

// Below the text, a row of: slider on the right, buttons on the left (made
// in the other order, so the tree's order is not the reading order).
struct Scene {
  Scene() {
    window->setTitle("vesk-today");
    window->setFrame(Rect(0, 0, 200, 80));
    window->setContentView(root);
    text->setFrame(Rect(10, 5, 180, 20));
    text->setStringValue("Morning Tram");
    slider->setFrame(Rect(100, 40, 90, 15));
    slider->setAccessibilityLabel("Seek position");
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
    time.loop->runUntil(time.now() + 0.1);
    window->displayIfNeeded();
  }
  QAccessibleInterface* accessible() const { return window->surface()->accessibleRoot(); }
  // The window's own activation, as the desktop gives it.
  bool activate() const {
    window->surface()->requestActivate();
    for (int i = 0; i < 100 && !window->surface()->isActive(); ++i) {
      QCoreApplication::processEvents();
    }
    return window->surface()->isActive();
  }
  // What the window tells screen readers after the next frame, one event a
  // line: its type and the name of what it is about.
  std::vector<std::string> told() {
    settle();
    std::vector<std::string> events;
    dynamic_cast<appkit::AccessibleWindow&>(*accessible())
        .announceChanges([&](QAccessibleEvent& event) {
          static const std::map<QAccessible::Event, const char*> kinds = {
              {QAccessible::ObjectShow, "show"},    {QAccessible::ObjectHide, "hide"},
              {QAccessible::Focus, "focus"},        {QAccessible::NameChanged, "name"},
              {QAccessible::ValueChanged, "value"}, {QAccessible::DescriptionChanged, "words"}};
          QAccessibleInterface* about = event.accessibleInterface();
          const bool notice = about && about->role() == QAccessible::Notification;
          events.push_back(std::string(notice ? "notice" : kinds.at(event.type())) + " " +
                           (about ? about->text(QAccessible::Name).toStdString() : ""));
        });
    return events;
  }
  std::vector<std::string> children() const {
    std::vector<std::string> seen;
    for (int i = 0; i < accessible()->childCount(); ++i) {
      QAccessibleInterface* child = accessible()->child(i);
      seen.push_back(std::to_string(int(child->role())) + " " +
                     child->text(QAccessible::Name).toStdString());
    }
    return seen;
  }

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
  for (int i = 0; i < app->childCount(); ++i) listed |= app->child(i) == window;
  EXPECT_TRUE(listed);

  s.hiddenOne->setHidden(false);
  s.text->setHidden(true);
  EXPECT_EQ(s.children(), (std::vector<std::string>{entry(QAccessible::Button, "Next track"),
                                                    entry(QAccessible::Button, "Play"),
                                                    entry(QAccessible::Slider, "Seek position")}));
}

TEST(AccessibilityTest, PressingAndSettingTheValueAreTheUsersOwnActions) {
  Scene s;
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
  value->setCurrentValue(QString("soon"));
  EXPECT_DOUBLE_EQ(s.slider->doubleValue(), 1.0);
  EXPECT_EQ(s.presses->senders.size(), 3u) << "two value changes sent the action";

  // Gone views are no longer valid, and no longer listed.
  QAccessibleInterface* text = s.accessible()->child(0);
  s.text->removeFromSuperview();
  EXPECT_FALSE(text->isValid());
  EXPECT_EQ(s.accessible()->childCount(), 2);
}

TEST(AccessibilityTest, WhileTheUserIsAtASliderOnlyTheirOwnChangesAreTold) {
  Scene s;
  // Below the slider, so read after it.
  const auto below = std::make_shared<appkit::Button>();
  below->setFrame(Rect(10, 62, 20, 16));
  below->setAccessibilityLabel("Previous track");
  s.root->addSubview(below);
  ASSERT_TRUE(s.activate());
  s.told();  // the views appear
  s.window->makeFirstResponder(s.slider);
  EXPECT_EQ(s.told(), std::vector<std::string>{"focus Seek position"});
  QAccessibleValueInterface* value = s.accessible()->child(2)->valueInterface();

  // A playing track moves it: nothing is told, what is asked is current.
  for (const double played : {0.1, 0.2, 0.3}) {
    s.slider->setDoubleValue(played);
    s.elapsed = std::to_string(int(played * 10)) + ":00";
    EXPECT_EQ(s.told(), std::vector<std::string>{}) << played;
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), played);
    EXPECT_EQ(s.accessible()->child(2)->text(QAccessible::Value).toStdString(), s.elapsed);
  }

  // The user's own move is told: the number and the words.
  s.elapsed = "0:45";
  s.window->sendKeyEvent({appkit::KeyEvent::Key::Right});
  EXPECT_EQ(s.told(), (std::vector<std::string>{"value Seek position", "words Seek position"}));

  // What was kept back is told once the focus has gone on, after it.
  s.slider->setDoubleValue(0.6);
  s.window->makeFirstResponder(below);
  EXPECT_EQ(s.told(), (std::vector<std::string>{"focus Previous track", "value Seek position"}));
  // Away from it, a change is told at once; coming back, before the focus.
  s.slider->setDoubleValue(0.7);
  EXPECT_EQ(s.told(), std::vector<std::string>{"value Seek position"});
  s.slider->setDoubleValue(0.8);
  s.window->makeFirstResponder(s.slider);
  EXPECT_EQ(s.told(), (std::vector<std::string>{"value Seek position", "focus Seek position"}));
}

TEST(AccessibilityTest, InAWindowTheUserIsNotAtChangesAreToldAtOnceAndItsFocusOnComingBack) {
  Scene s;  // shown, never activated
  s.told();
  s.window->makeFirstResponder(s.slider);
  s.told();
  s.slider->setDoubleValue(0.5);
  s.elapsed = "2:00";
  EXPECT_EQ(s.told(), (std::vector<std::string>{"value Seek position", "words Seek position"}));

  // Activated, the window tells where its focus is, after what changed.
  s.slider->setDoubleValue(0.6);
  ASSERT_TRUE(s.activate());
  EXPECT_EQ(s.told(), (std::vector<std::string>{"value Seek position", "focus Seek position"}));
  s.slider->setDoubleValue(0.7);
  EXPECT_EQ(s.told(), std::vector<std::string>{}) << "and then it is at it";
}

TEST(AccessibilityTest, TheWindowIsCalledByWhatItsContentSaysAndSaysItAnew) {
  Scene s;
  std::string playing = "Morning Tram by The Lantern Choir";
  s.root->setAccessibilityWindowNameProvider([&] { return playing; });
  EXPECT_EQ(s.accessible()->text(QAccessible::Name).toStdString(), playing);
  s.told();

  // Not active: the name changes, nothing is said.
  playing = "Slow Tide by Harbour Static";
  EXPECT_EQ(s.told(), std::vector<std::string>{"name Slow Tide by Harbour Static"});
  ASSERT_TRUE(s.activate());
  s.told();
  playing = "City Lights by Harbour Static";
  EXPECT_EQ(s.told(), (std::vector<std::string>{"name City Lights by Harbour Static",
                                                "notice City Lights by Harbour Static"}));
  EXPECT_EQ(s.told(), std::vector<std::string>{}) << "said once";
  // With nothing to say it goes by its title again, and says nothing.
  playing.clear();
  EXPECT_EQ(s.told(), std::vector<std::string>{"name vesk-today"});
}

TEST(AccessibilityTest, ASliderOnASpanOfItsOwnReadsAndTakesValuesInIt) {
  Scene s;
  std::optional<double> length = 240.0;
  s.slider->setAccessibilityValueSpanProvider([&] { return length; });
  s.slider->setDoubleValue(0.25);
  QAccessibleValueInterface* value = s.accessible()->child(2)->valueInterface();
  EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0.0);
  EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 240.0);
  EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 2.4) << "an arrow key's step";
  EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 60.0);
  value->setCurrentValue(180.0);
  EXPECT_DOUBLE_EQ(s.slider->doubleValue(), 0.75);

  // No span (a stream), or none that can be read: the slider's own range.
  for (const std::optional<double> none :
       {std::optional<double>(), std::optional<double>(0.0), std::optional<double>(-5.0)}) {
    length = none;
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 0.75);
  }
}

TEST(AccessibilityTest, AVeryLongTextIsReadAsItsTooltipShowsIt) {
  Scene s;
  s.text->setStringValue(std::string(5000, 'x'));
  const QString name = s.accessible()->child(0)->text(QAccessible::Name);
  EXPECT_EQ(name.size(), appkit::kLongestReadableText + 1);
  EXPECT_TRUE(name.endsWith(QChar(0x2026)));
}
