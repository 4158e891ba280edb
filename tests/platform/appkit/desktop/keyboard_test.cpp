// The keyboard through a window: Tab's order, the keys a focused button or
// slider takes, the keys the surface hands over, and the focus ring.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/appkit/controls/Button.h"
#include "platform/appkit/controls/Slider.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/appkit/images/Image.h"
#include "tests/platform/appkit/ManualTime.h"

using appkit::ManualTime;

using appkit::KeyEvent;
using foundation::Rect;
using Key = KeyEvent::Key;

namespace {
std::shared_ptr<appkit::Image> solid(QColor color, int width, int height) {
  QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(color);
  return std::make_shared<appkit::Image>(std::vector<appkit::Image::Representation>{{pixels, 1.0}});
}

struct Presses {
  void pressed(const appkit::Control::Sender& sender) { senders.push_back(sender.get()); }
  std::vector<appkit::Control*> senders;
};

// Three buttons in a row and a slider below, in a window of their own.
struct Controls {
  Controls() {
    window->setFrame(Rect(0, 0, 120, 60));
    window->setContentView(root);
    for (const auto& b : {left, middle, right}) {
      b->setBordered(false);
      b->setImage(solid(QColor(60, 60, 60), 20, 20));
      b->setTarget(presses);
      b->setAction(&Presses::pressed);
    }
    left->setFrame(Rect(10, 10, 20, 20));
    middle->setFrame(Rect(50, 10, 20, 20));
    right->setFrame(Rect(90, 10, 20, 20));
    slider->setFrame(Rect(10, 40, 100, 15));
    slider->setControlSize(appkit::ControlSize::Mini);
    slider->setTarget(presses);
    slider->setAction(&Presses::pressed);
    // In the tree's order: slider, right, middle, left.
    for (const auto& v : std::vector<std::shared_ptr<appkit::View>>{slider, right, middle, left}) {
      root->addSubview(v);
    }
  }
  std::shared_ptr<Presses> presses = std::make_shared<Presses>();
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::Button> left = std::make_shared<appkit::Button>();
  std::shared_ptr<appkit::Button> middle = std::make_shared<appkit::Button>();
  std::shared_ptr<appkit::Button> right = std::make_shared<appkit::Button>();
  std::shared_ptr<appkit::Slider> slider = std::make_shared<appkit::Slider>();
};

using Loop = std::vector<std::shared_ptr<appkit::Control>>;
}  // namespace

TEST(KeyboardTest, TheKeyViewLoopFollowsTheLinksThenTheTreeAndPassesHiddenControls) {
  Controls c;
  EXPECT_EQ(c.window->keyViewLoop(), (Loop{c.slider, c.right, c.middle, c.left}))
      << "without links, the tree's order";
  c.left->setNextKeyView(c.middle);
  c.middle->setNextKeyView(c.right);
  EXPECT_EQ(c.window->keyViewLoop(), (Loop{c.slider, c.left, c.middle, c.right}));
  c.right->setNextKeyView(c.left);  // a closed loop starts where the tree meets it first
  EXPECT_EQ(c.window->keyViewLoop(), (Loop{c.slider, c.right, c.left, c.middle}));
  c.middle->setHidden(true);
  EXPECT_EQ(c.window->keyViewLoop(), (Loop{c.slider, c.right, c.left}));
  c.root->setHidden(true);
  EXPECT_TRUE(c.window->keyViewLoop().empty()) << "a hidden ancestor hides them all";
  EXPECT_FALSE(c.window->makeFirstResponder(std::make_shared<appkit::Control>()))
      << "a plain control takes no focus";
}

TEST(KeyboardTest, AHeldSpacePressesOnceAndUnknownKeysGoUnused) {
  Controls c;
  c.window->makeFirstResponder(c.middle);
  EXPECT_TRUE(c.window->sendKeyEvent({Key::Space, false}));
  EXPECT_TRUE(c.window->sendKeyEvent({Key::Space, true}));
  EXPECT_TRUE(c.window->sendKeyEvent({Key::Space, true}));
  EXPECT_EQ(c.presses->senders, std::vector<appkit::Control*>{c.middle.get()});
  EXPECT_FALSE(c.window->sendKeyEvent({Key::Left, false})) << "a button takes no arrows";
  EXPECT_FALSE(c.window->sendKeyEvent({Key::Other, false}));
}

TEST(KeyboardTest, ASliderWithAnotherRangeStepsByItsShareAndSendsEvenWhenNotContinuous) {
  Controls c;
  c.slider->setMinValue(10);
  c.slider->setMaxValue(210);
  c.slider->setDoubleValue(110);
  ASSERT_FALSE(c.slider->isContinuous());
  c.window->makeFirstResponder(c.slider);
  c.window->sendKeyEvent({Key::Right, true});
  EXPECT_DOUBLE_EQ(c.slider->doubleValue(), 112);
  c.window->sendKeyEvent({Key::PageDown, false});
  EXPECT_DOUBLE_EQ(c.slider->doubleValue(), 92);
  c.window->sendKeyEvent({Key::End, false});
  EXPECT_DOUBLE_EQ(c.slider->doubleValue(), 210);
  c.window->sendKeyEvent({Key::PageUp, false});  // clamped: no change
  EXPECT_EQ(c.presses->senders.size(), 3u);
}

// The surface turns Qt's keys into the window's, Shift+Tab and the keypad's
// Enter included, and leaves modified keys to whoever filters them (Ctrl+Q).
TEST(KeyboardTest, KeysThroughTheSurfaceMoveTheFocusAndPressTheButtons) {
  Controls c;
  c.left->setNextKeyView(c.middle);
  c.middle->setNextKeyView(c.right);
  c.window->show();
  QWindow* surface = c.window->surface();
  const auto send = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    event.setAccepted(false);
    QCoreApplication::sendEvent(surface, &event);
    return event.isAccepted();
  };
  EXPECT_TRUE(send(Qt::Key_Tab));
  EXPECT_TRUE(send(Qt::Key_Tab));
  EXPECT_EQ(c.window->firstResponder(), c.left);
  EXPECT_TRUE(send(Qt::Key_Space));
  EXPECT_TRUE(send(Qt::Key_Backtab, Qt::ShiftModifier));
  EXPECT_EQ(c.window->firstResponder(), c.slider);
  EXPECT_TRUE(send(Qt::Key_Tab, Qt::ShiftModifier));
  EXPECT_EQ(c.window->firstResponder(), c.right);
  EXPECT_TRUE(send(Qt::Key_Enter, Qt::KeypadModifier));
  EXPECT_FALSE(send(Qt::Key_Space, Qt::ControlModifier));
  EXPECT_FALSE(send(Qt::Key_Q, Qt::ControlModifier));
  EXPECT_FALSE(send(Qt::Key_Escape));
  EXPECT_EQ(c.presses->senders, (std::vector<appkit::Control*>{c.left.get(), c.right.get()}));
}

// The ring lies inside the control's edge, in light grey on the dark
// background, as sharp at scale 2 as at 1; for the slider, round the knob.
TEST(KeyboardTest, TheFocusedControlShowsARingAtEitherScale) {
  for (const double scale : {1.0, 2.0}) {
    ManualTime time;  // frames are paced: each step a frame later
    Controls c;
    c.window->setBackingScaleFactor(scale);
    c.slider->setDoubleValue(1.0);  // the knob at the right end
    c.window->displayIfNeeded();
    const QImage before = c.window->currentFrame().copy();
    const auto at = [&](const QImage& frame, double x, double y) {
      return frame.pixelColor(int(x * scale), int(y * scale));
    };
    // On the button's left edge, halfway down; and left of the knob's middle.
    const double ringX = 10.75;
    const double knobRingX = 110 - 15 + 0.75;
    EXPECT_LT(at(before, ringX, 20).lightness(), 100) << scale;
    EXPECT_LT(at(before, knobRingX, 47.5).lightness(), 100) << scale;

    c.window->makeFirstResponder(c.left);
    time.loop->runUntil(time.now() + 0.1);
    c.window->displayIfNeeded();
    const QImage onButton = c.window->currentFrame().copy();
    EXPECT_GT(at(onButton, ringX, 20).lightness(), 180) << scale;
    EXPECT_LT(at(onButton, 20, 20).lightness(), 100) << "the button's inside stays as it was";
    EXPECT_LT(at(onButton, ringX - 1.0, 20).lightness(), 100) << "nothing outside the button";

    c.window->makeFirstResponder(c.slider);
    time.loop->runUntil(time.now() + 0.1);
    c.window->displayIfNeeded();
    const QImage onSlider = c.window->currentFrame().copy();
    EXPECT_LT(at(onSlider, ringX, 20).lightness(), 100) << "the button's ring went";
    EXPECT_GT(at(onSlider, knobRingX, 47.5).lightness(), 150) << scale;
  }
}
