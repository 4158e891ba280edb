/*
 * Checks a slider's value range, its knob geometry, how mouse events become values and actions,
 * and its height under layout. The drag tests share a fixture whose sizes make the arithmetic
 * easy: a mouse position x stands for the value (x - 5.5) / 100. Events mostly go straight to the
 * slider's mouse methods, in the order press, drag, release; one test sends them through the
 * window instead. The actions that result land in a recorder, whose list shows both the values and
 * how many times the target was called.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/appkit/controls/Slider.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/layout/LayoutConstraint.h"

using appkit::ControlSize;
using appkit::Event;
using appkit::Slider;
using foundation::Rect;

namespace {
struct Recorder {
  // Reads the value from the sender while the action runs, so the slider must have stored the new
  // value before it sends.
  void changed(const appkit::Control::Sender& sender) { values.push_back(sender->floatValue()); }
  std::vector<float> values;
};

// A mini slider 111 points wide in a window: knob 11, so the knob's centre
// travels from 5.5 to 105.5 and one point of travel is 0.01 of value.
struct SliderFixture {
  SliderFixture() {
    window->setFrame(Rect(0, 0, 200, 50));
    window->setContentView(root);
    slider->setControlSize(ControlSize::Mini);
    // Starting at x 0 makes an x in the window and in the slider the same number; 15 is the mini
    // slider's own height.
    slider->setFrame(Rect(0, 20, 111, 15));
    slider->setContinuous(true);
    slider->setTarget(recorder);
    slider->setAction(&Recorder::changed);
    root->addSubview(slider);
  }
  // `x` in the slider's own coordinates, at its vertical centre.
  Event at(Event::Type type, double x) const { return Event{type, {x, 27.5}, 0.0}; }

  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<Slider> slider = std::make_shared<Slider>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};
}  // namespace

TEST(SliderTest, RangeIsZeroToOneAndValuesAreClampedIntoIt) {
  auto slider = std::make_shared<Slider>();
  EXPECT_EQ(slider->minValue(), 0.0);
  EXPECT_EQ(slider->maxValue(), 1.0);
  EXPECT_EQ(slider->doubleValue(), 0.0);
  // Infinity is clamped like any large number. NaN compares false with both ends, so plain
  // comparisons could let it through; it has to end up as the minimum.
  const std::pair<double, double> cases[] = {{0.25, 0.25},
                                             {-0.5, 0.0},
                                             {1.5, 1.0},
                                             {std::numeric_limits<double>::infinity(), 1.0},
                                             {std::nan(""), 0.0}};
  for (const auto& [given, kept] : cases) {
    slider->setDoubleValue(given);
    EXPECT_EQ(slider->doubleValue(), kept) << given;
  }
  slider->setFloatValue(0.3f);
  EXPECT_EQ(slider->floatValue(), 0.3f);
  // Lowering the maximum pulls the stored value along: 0.3 is outside the new range and becomes
  // 0.2.
  slider->setMaxValue(0.2);
  EXPECT_EQ(slider->doubleValue(), 0.2);
}

TEST(SliderTest, MiniSizeHasASmallKnobAndNoWidthOfItsOwn) {
  auto slider = std::make_shared<Slider>();
  const auto regular = slider->intrinsicContentSize();
  slider->setControlSize(ControlSize::Mini);
  EXPECT_EQ(slider->controlSize(), ControlSize::Mini);
  EXPECT_EQ(slider->intrinsicContentSize(), (foundation::Size{appkit::kViewNoIntrinsicMetric, 15}));
  EXPECT_LT(15, regular.height);
  EXPECT_EQ(slider->knobThickness(), 11);
}

TEST(SliderTest, KnobStandsAtTheValueAndIsCentredVertically) {
  SliderFixture f;
  struct Case {
    double value;
    double knobMidX;
  };
  // The centre is 5.5 + 100 * value, so 0.25 gives 30.5. Half of the height of 15 is 7.5 from
  // either edge, which is why flipping changes nothing.
  for (const Case& c : {Case{0.0, 5.5}, Case{0.25, 30.5}, Case{1.0, 105.5}}) {
    f.slider->setDoubleValue(c.value);
    for (bool flipped : {false, true}) {
      const Rect knob = f.slider->cell()->knobRectFlipped(flipped);
      EXPECT_DOUBLE_EQ(knob.midX(), c.knobMidX) << c.value;
      EXPECT_DOUBLE_EQ(knob.midY(), 7.5);
      EXPECT_EQ(knob.width(), 11);
    }
  }
}

// The position 40.5 gives 0.35 and 50.5 gives 0.45. Setting the value from code sends nothing, so
// the list is still empty after the press. The repeated positions show that an action goes with a
// change of value and not with each event.
TEST(SliderTest, ContinuousDragSendsOneActionPerChangeAndNoneOnRelease) {
  SliderFixture f;
  f.slider->setDoubleValue(0.25);                           // knob centre at 30.5
  f.slider->mouseDown(f.at(Event::Type::MouseDown, 30.5));  // on the knob: no jump
  EXPECT_TRUE(f.recorder->values.empty());
  f.slider->mouseDragged(f.at(Event::Type::MouseDragged, 40.5));
  f.slider->mouseDragged(f.at(Event::Type::MouseDragged, 40.5));  // no change, no action
  f.slider->mouseDragged(f.at(Event::Type::MouseDragged, 50.5));
  f.slider->mouseDragged(f.at(Event::Type::MouseDragged, 500));  // clamped to 1
  f.slider->mouseDragged(f.at(Event::Type::MouseDragged, 600));  // still 1
  f.slider->mouseUp(f.at(Event::Type::MouseUp, 600));
  f.slider->mouseDragged(f.at(Event::Type::MouseDragged, 40.5));  // after release: ignored
  EXPECT_EQ(f.recorder->values, (std::vector<float>{0.35f, 0.45f, 1.0f}));
  EXPECT_EQ(f.slider->doubleValue(), 1.0);
}

TEST(SliderTest, PressingTheKnobDragsItFromWhereItWasGrabbed) {
  SliderFixture f;
  f.slider->setDoubleValue(0.5);  // knob centre at 55.5, knob from 50 to 61
  // The press is 4 points right of the knob's centre and that distance is kept: at 69.5 the centre
  // stands at 65.5, which is 0.6. If the centre jumped to the mouse, the press alone would change
  // the value to 0.54.
  f.slider->mouseDown(f.at(Event::Type::MouseDown, 59.5));
  EXPECT_EQ(f.slider->doubleValue(), 0.5);
  f.slider->mouseDragged(f.at(Event::Type::MouseDragged, 69.5));
  EXPECT_NEAR(f.slider->doubleValue(), 0.6, 1e-12);
}

TEST(SliderTest, PressingTheBarMovesTheKnobThereAndGoesOnDragging) {
  SliderFixture f;
  // At value 0 the knob covers 0 to 11, so 80.5 hits the bar, and (80.5 - 5.5) / 100 is 0.75. The
  // press and the drag send one action each and the release adds none, hence two.
  f.slider->mouseDown(f.at(Event::Type::MouseDown, 80.5));
  EXPECT_NEAR(f.slider->doubleValue(), 0.75, 1e-12);
  f.slider->mouseDragged(f.at(Event::Type::MouseDragged, 90.5));
  EXPECT_NEAR(f.slider->doubleValue(), 0.85, 1e-12);
  f.slider->mouseUp(f.at(Event::Type::MouseUp, 90.5));
  EXPECT_EQ(f.recorder->values.size(), 2u);
}

TEST(SliderTest, SliderThatIsNotContinuousSendsOnceOnRelease) {
  SliderFixture f;
  f.slider->setContinuous(false);
  f.slider->mouseDown(f.at(Event::Type::MouseDown, 80.5));
  f.slider->mouseDragged(f.at(Event::Type::MouseDragged, 90.5));
  EXPECT_TRUE(f.recorder->values.empty());
  f.slider->mouseUp(f.at(Event::Type::MouseUp, 90.5));
  // The 0.75 of the press is never reported, only the final 0.85. The count is asserted first
  // because the next line reads element 0.
  ASSERT_EQ(f.recorder->values.size(), 1u);
  EXPECT_NEAR(f.recorder->values[0], 0.85f, 1e-6);
}

TEST(SliderTest, DragsArriveThroughTheWindowEvenOffTheSlider) {
  SliderFixture f;
  // The knob is at 0, so this press lands on the bar and sends 0.25. The drag at y 45 is past the
  // slider's bottom edge at 35: the window must keep sending to the view that took the press, and
  // only x counts for the value.
  f.window->sendEvent(Event{Event::Type::MouseDown, {30.5, 27.5}, 0.0});
  f.window->sendEvent(Event{Event::Type::MouseDragged, {40.5, 45.0}, 0.1});  // below it
  f.window->sendEvent(Event{Event::Type::MouseUp, {40.5, 45.0}, 0.2});
  EXPECT_EQ(f.recorder->values, (std::vector<float>{0.25f, 0.35f}));
}

namespace appkit {
namespace {

// No optional constraint may stretch a slider: in the idle layout a 999 row
// pulls on the seek slider's row, and the slider must keep its height.
TEST(SliderTest, KeepsItsHeightAgainstOptionalConstraints) {
  auto root = std::make_shared<View>();
  root->setFrame(Rect(0, 0, 200, 200));
  auto slider = std::make_shared<Slider>();
  slider->setControlSize(ControlSize::Mini);
  slider->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(slider);
  using A = LayoutAttribute;
  const auto R = LayoutRelation::Equal;
  root->addConstraints({
      LayoutConstraint::constraintWithItem(slider, A::Top, R, root, A::Top, 1, 10),
      LayoutConstraint::constraintWithItem(slider, A::Left, R, root, A::Left, 1, 0),
      LayoutConstraint::constraintWithItem(slider, A::Width, R, nullptr, A::NotAnAttribute, 1, 100),
  });
  // Met in full, this would put the bottom edge at 120 and make the slider 110 high. At 999 it is
  // just short of required, so it gives way and the slider stays 15 high, from 10 to 25.
  auto pull = LayoutConstraint::constraintWithItem(slider, A::Bottom, R, root, A::Top, 1, 120);
  pull->setPriority(999);
  root->addConstraint(pull);
  root->layoutSubtreeIfNeeded();
  EXPECT_EQ(slider->frame(), Rect(0, 10, 100, 15));
}

}  // namespace
}  // namespace appkit
