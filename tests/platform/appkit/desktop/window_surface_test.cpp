/*
 * Tests a window together with its desktop surface: what it draws, how clicks reach its buttons,
 * and how sizes pass between the two in both directions. Most tests build a ShownWindow, which
 * shows the window and lets events run so that a first frame exists. Changes that come back
 * through the event loop are checked only after processEventsFor has run it again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/appkit/controls/Button.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/appkit/images/Image.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "tests/platform/appkit/desktop/MouseHand.h"

using appkit::MouseHand;

using foundation::Rect;

namespace {
std::shared_ptr<appkit::Image> solid(QColor color) {
  QImage pixels(20, 10, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(color);
  return std::make_shared<appkit::Image>(std::vector<appkit::Image::Representation>{{pixels, 1.0}});
}

// Records who sent each action, in order. The pointers are not owned and serve only for comparison
// with the buttons a test still holds.
struct Presses {
  void pressed(const appkit::Control::Sender& sender) { senders.push_back(sender.get()); }
  std::vector<appkit::Control*> senders;
};

std::shared_ptr<appkit::Button> button(const Rect& frame, const std::shared_ptr<Presses>& target) {
  auto b = std::make_shared<appkit::Button>();
  // Without a border the white image is what the pixel checks look for.
  b->setBordered(false);
  b->setImage(solid(Qt::white));
  b->setFrame(frame);
  b->setTarget(target);
  b->setAction(&Presses::pressed);
  return b;
}

// Runs for the full time even when nothing is pending, since a report from the desktop may come
// late.
void processEventsFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A frameless window showing two buttons, the second hidden over the right half.
struct ShownWindow {
  ShownWindow() {
    window->setFrameless(true);
    window->setTitle("vesk-today");
    window->setFrame(Rect(0, 0, 80, 30));
    window->setContentView(root);
    root->addSubview(visible);
    root->addSubview(hidden);
    // Hidden before the window is shown, so that no frame ever includes it.
    hidden->setHidden(true);
    window->show();
    processEventsFor(50);
  }
  // Must stay above the buttons: members are initialised in declaration order, and both buttons
  // take `presses` as their target.
  std::shared_ptr<Presses> presses = std::make_shared<Presses>();
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::Button> visible = button(Rect(10, 10, 20, 10), presses);
  std::shared_ptr<appkit::Button> hidden = button(Rect(50, 10, 20, 10), presses);
};
}  // namespace

TEST(WindowSurfaceTest, AShownWindowHasADesktopSurfaceOnAScreenAndHandsBackItsFrame) {
  ShownWindow shown;
  auto* surface = shown.window->surface();
  ASSERT_TRUE(surface);
  EXPECT_TRUE(shown.window->isVisible());
  EXPECT_EQ(surface->title(), "vesk-today");
  EXPECT_TRUE(surface->flags() & Qt::FramelessWindowHint);
  EXPECT_EQ(surface->surfaceType(), QSurface::RasterSurface);
  ASSERT_TRUE(shown.window->screen());
  EXPECT_EQ(shown.window->backingScaleFactor(), surface->screen()->devicePixelRatio());
  const QImage& frame = shown.window->currentFrame();
  ASSERT_FALSE(frame.isNull());
  // The frame is counted in pixels, the window in points: at a factor of 2, 80 by 30 becomes 160
  // by 60.
  EXPECT_EQ(frame.size(), QSize(80, 30) * shown.window->backingScaleFactor());
  EXPECT_EQ(frame.pixelColor(15, 15), QColor(Qt::white)) << "the visible button";
  EXPECT_EQ(frame.pixelColor(55, 15).alpha(), 255) << "opaque dark: nothing composites here";
  EXPECT_NE(frame.pixelColor(55, 15), QColor(Qt::white)) << "the hidden button is not drawn";
}

TEST(WindowSurfaceTest, ClicksThroughTheSurfaceReachTheVisibleButtonAndPassTheHiddenOne) {
  ShownWindow shown;
  MouseHand hand(shown.window);
  // Inside the hidden button, which spans x 50 to 70 and y 10 to 20.
  hand.click({60, 15});
  EXPECT_TRUE(shown.presses->senders.empty());
  hand.press({15, 15});
  // Leaves the pressed button and comes back before the release, which must still count as one
  // press.
  hand.dragTo({70, 25});
  hand.dragTo({20, 12});
  hand.release();
  EXPECT_EQ(shown.presses->senders, std::vector<appkit::Control*>{shown.visible.get()});
}

TEST(WindowSurfaceTest, AResizedSurfaceResizesTheWindowAndItsNextFrame) {
  ShownWindow shown;
  // Resizes the surface directly, as the desktop would, so the new size has to travel from the
  // surface to the window and its content view.
  shown.window->surface()->resize(120, 40);
  processEventsFor(50);
  EXPECT_EQ(shown.window->frame().size, (foundation::Size{120, 40}));
  EXPECT_EQ(shown.root->frame().size, (foundation::Size{120, 40}));
  EXPECT_EQ(shown.window->currentFrame().size(),
            QSize(120, 40) * shown.window->backingScaleFactor());
}

// Resize reports come after the fact: the report of a size asked for before
// the latest must not undo the latest (a host that then asks again would
// ping-pong between the two for ever).
TEST(WindowSurfaceTest, TheLatestFrameAskedForHoldsOverReportsOfEarlierOnes) {
  ShownWindow shown;
  shown.window->setFrame(Rect(0, 0, 80, 60));
  // Asked for before any event is processed, so a report of height 60 can still arrive after 45
  // has become the latest.
  shown.window->setFrame(Rect(0, 0, 80, 45));
  processEventsFor(50);
  EXPECT_EQ(shown.window->frame().size, (foundation::Size{80, 45}));
  EXPECT_EQ(shown.window->surface()->size(), QSize(80, 45));
  EXPECT_EQ(shown.root->frame().size, (foundation::Size{80, 45}));
}

TEST(WindowSurfaceTest, AWindowShownWithoutAFrameTakesItsContentsFittingSize) {
  auto window = std::make_shared<appkit::Window>();
  auto root = std::make_shared<appkit::View>();
  auto inner = std::make_shared<appkit::View>();
  // Otherwise the view's own frame would be turned into constraints that compete with the ones
  // below.
  inner->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(inner);
  root->addConstraints(appkit::LayoutConstraint::constraintsWithVisualFormat(
      "H:|-10-[v(60)]-10-|", 0, {}, {{"v", inner}}));
  root->addConstraints(appkit::LayoutConstraint::constraintsWithVisualFormat("V:|-5-[v(20)]-5-|", 0,
                                                                             {}, {{"v", inner}}));
  window->setContentView(root);
  window->show();
  processEventsFor(20);
  // No frame was ever set: the width is 10 + 60 + 10 = 80 and the height 5 + 20 + 5 = 30.
  EXPECT_EQ(window->frame().size, (foundation::Size{80, 30}));
  EXPECT_EQ(window->surface()->size(), QSize(80, 30));
  EXPECT_EQ(inner->frame(), Rect(10, 5, 60, 20));
}
