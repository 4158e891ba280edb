/*
 * Tests the window's view tree and mouse routing without showing it on a desktop: events go
 * straight into sendEvent. Views learn their window through the content view they hang under, and
 * a press picks the view that receives the drags and the release after it. MouseView logs what it
 * gets, in its own coordinates.
 */
#include <gtest/gtest.h>

#include "platform/appkit/desktop/Window.h"
#include "tests/platform/appkit/draw_test_support.h"

using appkit::Event;
using foundation::Rect;

namespace {
class MouseView : public appkit::View {
 public:
  void mouseDown(const Event& event) override { log.push_back("down " + where(event)); }
  void mouseDragged(const Event& event) override { log.push_back("drag " + where(event)); }
  void mouseUp(const Event& event) override { log.push_back("up " + where(event)); }
  std::vector<std::string> log;

 private:
  // In the view's own coordinates (unflipped: y up).
  std::string where(const Event& event) const {
    // The null view stands for the window, so this converts from window coordinates.
    const auto p = convertPointFromView(event.locationInWindow, nullptr);
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
  }
};

// Returns the concrete type, so that a test can read a MouseView's log.
template <class T>
std::shared_ptr<T> placed(const Rect& frame) {
  auto view = std::make_shared<T>();
  view->setFrame(frame);
  return view;
}
}  // namespace

TEST(WindowTest, ViewsInTheContentTreeFindTheirWindow) {
  auto window = std::make_shared<appkit::Window>();
  auto root = std::make_shared<appkit::View>();
  auto child = std::make_shared<appkit::View>();
  root->addSubview(child);
  EXPECT_EQ(child->window(), nullptr);
  window->setFrame(Rect(100, 100, 320, 150));
  window->setContentView(root);
  EXPECT_EQ(child->window(), window);
  // The content view takes the window's size but starts at zero; the window's place at 100,100 is
  // not carried over.
  EXPECT_EQ(root->frame(), Rect(0, 0, 320, 150));
  EXPECT_EQ(window->backingScaleFactor(), 1.0);
  window->setBackingScaleFactor(2.0);
  EXPECT_EQ(child->window()->backingScaleFactor(), 2.0);
  child->removeFromSuperview();
  EXPECT_EQ(child->window(), nullptr);
  window->setContentView(nullptr);
  EXPECT_EQ(root->window(), nullptr);
}

TEST(WindowTest, PressGoesToTheDeepestVisibleViewAndTheRestFollowsIt) {
  auto window = std::make_shared<appkit::Window>();
  auto root = std::make_shared<MouseView>();
  auto outer = placed<MouseView>(Rect(10, 10, 50, 50));
  auto inner = placed<MouseView>(Rect(5, 5, 20, 20));
  // Covers all of outer and is added after inner, so it would take the press if hidden views were
  // not passed over.
  auto hiddenOnTop = placed<MouseView>(Rect(0, 0, 50, 50));
  outer->addSubview(inner);
  outer->addSubview(hiddenOnTop);
  hiddenOnTop->setHidden(true);
  root->addSubview(outer);
  window->setFrame(Rect(0, 0, 100, 100));
  window->setContentView(root);

  window->sendEvent(Event{Event::Type::MouseDown, {20, 20}, 0});     // inside inner
  // Inner starts at window x 15 and its bottom is at y 35, so this is 90 - 15 = 75 across and 35 -
  // 90 = -55 up.
  window->sendEvent(Event{Event::Type::MouseDragged, {90, 90}, 0});  // far outside it
  window->sendEvent(Event{Event::Type::MouseUp, {90, 90}, 0});
  window->sendEvent(Event{Event::Type::MouseDragged, {20, 20}, 0});  // no press: nowhere
  // inner spans window y 15..35, so window y 20 is 15 up from its bottom.
  EXPECT_EQ(inner->log, (std::vector<std::string>{"down 5,15", "drag 75,-55", "up 75,-55"}));
  EXPECT_TRUE(outer->log.empty());
  EXPECT_TRUE(hiddenOnTop->log.empty());

  // Outer spans 10 to 60 both ways: 50 - 10 = 40 across and 60 - 50 = 10 up.
  window->sendEvent(Event{Event::Type::MouseDown, {50, 50}, 0});  // outer only
  EXPECT_EQ(outer->log, (std::vector<std::string>{"down 40,10"}));
}
