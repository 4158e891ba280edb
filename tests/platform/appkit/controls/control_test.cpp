/*
 * Checks how a control hands its action to a target, and how it stays linked to its cell. A test
 * gives the control a target and an action, then calls sendAction, whose result tells whether the
 * action was delivered. The controls are made by make_shared, since the sender and the cell's
 * controlView are compared with that shared pointer.
 */
#include <gtest/gtest.h>

#include "platform/appkit/controls/Control.h"

using appkit::Control;

namespace {
struct Controller {
  void act(const Control::Sender& sender) { senders.push_back(sender); }
  std::vector<Control::Sender> senders;
};
// Its act takes the same argument as Controller's, so the class is all that differs in a mismatch.
struct OtherController {
  void act(const Control::Sender&) {}
};
}  // namespace

TEST(ControlTest, ActionReachesTheTargetWithTheSendingControl) {
  auto control = std::make_shared<Control>();
  auto controller = std::make_shared<Controller>();
  EXPECT_FALSE(control->sendAction());  // no target or action yet
  control->setTarget(controller);
  control->setAction(&Controller::act);
  EXPECT_TRUE(control->sendAction());
  ASSERT_EQ(controller->senders.size(), 1u);
  EXPECT_EQ(controller->senders[0], control);
}

TEST(ControlTest, TargetIsHeldWeakly) {
  auto control = std::make_shared<Control>();
  auto controller = std::make_shared<Controller>();
  control->setAction(&Controller::act);
  control->setTarget(std::weak_ptr<Controller>(controller));
  // Watches the object itself: it can expire only if the control added no owner of its own.
  const std::weak_ptr<Controller> watch = controller;
  controller.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(control->target(), nullptr);
  EXPECT_FALSE(control->sendAction());
}

TEST(ControlTest, TargetAndActionOfDifferentClassesFailLoudly) {
  auto control = std::make_shared<Control>();
  auto controller = std::make_shared<Controller>();
  control->setTarget(controller);
  EXPECT_THROW(control->setAction(&OtherController::act), std::logic_error);

  // Whichever setter comes second has to find the mismatch, before any action is sent.
  auto reversed = std::make_shared<Control>();
  reversed->setAction(&OtherController::act);
  EXPECT_THROW(reversed->setTarget(controller), std::logic_error);
}

TEST(ControlTest, ValueIsKeptBySingleAndDoublePrecisionAccessors) {
  auto control = std::make_shared<Control>();
  // 0.1 has no exact binary form: kept as a float it would read back as about 0.1000000015. The
  // 0.25 below is exact in both types.
  control->setDoubleValue(0.1);
  EXPECT_EQ(control->doubleValue(), 0.1);
  EXPECT_EQ(control->floatValue(), 0.1f);
  control->setFloatValue(0.25f);
  EXPECT_EQ(control->doubleValue(), 0.25);
  control->setContinuous(true);
  EXPECT_TRUE(control->isContinuous());
  EXPECT_EQ(control->cell()->controlView(), control);
}

namespace {

// A control that sets itself up in its constructor, before any shared_ptr
// owns it: its cell must still learn which control it belongs to.
class SelfStylingControl : public Control {
 public:
  SelfStylingControl() { setControlSize(appkit::ControlSize::Mini); }
};

TEST(ControlTest, ACellMadeDuringConstructionStillKnowsItsControl) {
  auto control = std::make_shared<SelfStylingControl>();
  EXPECT_EQ(control->cell()->controlView(), control);
  EXPECT_EQ(control->controlSize(), appkit::ControlSize::Mini);

  // A cell handed in later must be linked back to the control too.
  auto replacement = std::make_shared<appkit::Cell>();
  control->setCell(replacement);
  EXPECT_EQ(control->cell(), replacement);
  EXPECT_EQ(replacement->controlView(), control);
}

}  // namespace
