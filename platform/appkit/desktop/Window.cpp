/*
 * Joins a tree of views to a desktop surface. Input from the surface goes to the pressed view, an
 * open menu, the focused control or the tooltip logic, while state set before the surface exists
 * is kept and handed over by show(). The display pass lays the views out, brings their layers in
 * step, has the compositor render and presents the damage, then arranges a timer for the next
 * animation step. The timer draws nothing itself: it only wakes the loop so that the display cycle
 * runs again. Views and timers refer back to the window weakly, so a shared pointer must own it.
 */
#include "platform/appkit/desktop/Window.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "platform/appkit/ViewLayers.h"
#include "platform/appkit/controls/Control.h"
#include "platform/appkit/desktop/DesktopCompositing.h"
#include "platform/appkit/desktop/DisplayCycle.h"
#include "platform/appkit/desktop/MenuWindow.h"
#include "platform/appkit/desktop/ToolTipWindow.h"
#include "platform/appkit/desktop/WindowSurface.h"
#include "platform/appkit/desktop/X11WindowHints.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

namespace appkit {

namespace {
// A window with no look of its own keeps the host's dark panel.
const Appearance& lookOf(const std::shared_ptr<Appearance>& appearance) {
  // Held in a static, so the reference returned for a null look stays valid after the call.
  static const auto dark = Appearance::appearanceNamed(kAppearanceNameVibrantDark);
  return appearance ? *appearance : *dark;
}

void setTreeNeedsDisplay(View& view) {
  view.setNeedsDisplay(true);
  for (const auto& subview : view.subviews()) setTreeNeedsDisplay(*subview);
}
}  // namespace

// The colour is for an opaque window; show() sets it again once it knows whether the desktop
// composites. The display cycle is given a plain pointer, which the destructor has to take back.
Window::Window() {
  compositor_.setBackgroundColor(lookOf(nullptr).windowBackgroundColor(false).qcolor());
  DisplayCycle::shared().addWindow(this);
}

Window::~Window() {
  DisplayCycle::shared().removeWindow(this);
  // Both timers are stopped here, so that neither outlives the window it was started for.
  if (frameTimer_) frameTimer_->invalidate();
  if (toolTipTimer_) toolTipTimer_->invalidate();
  if (contentView_) {
    contentView_->window_.reset();
    contentView_->windowContext_.reset();
  }
}

// Passing the view already in place changes nothing, and null leaves the window empty. The old
// view loses its links to the window before the new one gets them, and a press in progress is
// forgotten, so later drags do not reach the old tree.
void Window::setContentView(const std::shared_ptr<View>& view) {
  if (view == contentView_) return;
  if (contentView_) {
    contentView_->window_.reset();
    contentView_->windowContext_.reset();
  }
  mouseTarget_.reset();
  contentView_ = view;
  if (!contentView_) return;
  // The view becomes the root of this window's tree, so it must leave any parent it had.
  contentView_->removeFromSuperview();
  // weak_from_this() is empty unless a shared pointer owns the window, so content cannot usefully
  // be set from the constructor.
  contentView_->window_ = weak_from_this();
  contentView_->windowContext_ = weak_from_this();
  contentView_->setWantsLayer(true);
  contentView_->setFrame(Rect(0, 0, frame_.width(), frame_.height()));
  contentView_->setNeedsDisplay(true);
}

void Window::setFrame(const Rect& frame) {
  // A tooltip or a menu stays where it was put: moved away from, it goes.
  if (frame.origin != frame_.origin) {
    hideToolTip();
    closeMenu();
  }
  frame_ = frame;
  if (contentView_) contentView_->setFrame(Rect(0, 0, frame_.width(), frame_.height()));
  // The casts drop fractions (10.7 becomes 10), while frame_ keeps them for layout. The surface is
  // moved only when the whole numbers differ, which also keeps a size it reported itself from
  // being sent back to it.
  const QRect geometry(static_cast<int>(frame.x()), static_cast<int>(frame.y()),
                       static_cast<int>(frame.width()), static_cast<int>(frame.height()));
  if (surface_ && surface_->geometry() != geometry) surface_->place(geometry);
}

// Stored even without a surface: show() passes level_ on when it makes one. The title works the
// same way.
void Window::setLevel(WindowLevel level) {
  level_ = level;
  if (surface_) surface_->setLevel(level);
}

bool Window::canPlaceWindows() {
  // Wayland gives clients no way to position their own top-level windows.
  return !QGuiApplication::platformName().startsWith("wayland");
}

void Window::orderFront() {
  if (!surface_) return;
  surface_->raise();
  surface_->requestActivate();
}

bool Window::isKeyWindow() const {
  return surface_ && surface_->isActive();
}

std::optional<bool> Window::isCovered() const {
  // No answer, rather than false, for a window that is not shown at all.
  if (!surface_ || !surface_->isVisible()) return std::nullopt;
  return X11WindowHints::isCovered(surface_->winId());
}

void Window::setTitle(const std::string& title) {
  title_ = title;
  if (surface_) surface_->setTitle(QString::fromStdString(title));
}

// Clearing iconGiven_ makes a new icon go out even after an earlier one did.
void Window::setIcon(const QIcon& icon) {
  icon_ = icon;
  iconGiven_ = false;
  giveIconOnceDrawn();
}

void Window::giveIconOnceDrawn() {
  // Setting an icon and every expose both lead here, so whichever completes the conditions last
  // hands the icon over, and iconGiven_ keeps later exposes from repeating it.
  if (iconGiven_ || !surface_ || !surface_->isExposed() || compositor_.frame().isNull()) return;
  if (X11WindowHints::isX11()) {
    X11WindowHints::setIcon(surface_->winId(), icon_);
  } else {
    surface_->setIcon(icon_);
  }
  iconGiven_ = true;
}

void Window::show() {
  // The surface is made at the first show and kept through hide(), so translucency is decided
  // once.
  if (!surface_) {
    translucent_ = desktopComposites();
    compositor_.setBackgroundColor(
        lookOf(appearance_).windowBackgroundColor(translucent_).qcolor());
    surface_ = std::make_unique<WindowSurface>(*this, frameless_, translucent_);
    surface_->setTitle(QString::fromStdString(title_));
    surface_->setDesktopRole(level_, desktopWidget_, fixedSizeUtility_);
  }
  // A window never given a size takes the one its content asks for; its position stays.
  if (frame_.isEmpty() && contentView_) {
    const Size fitting = contentView_->fittingSize();
    setFrame(Rect(frame_.x(), frame_.y(), fitting.width, fitting.height));
  }
  // At least one pixel each way, since without content the frame may still be empty here.
  surface_->place(QRect(static_cast<int>(frame_.x()), static_cast<int>(frame_.y()),
                        std::max(1, static_cast<int>(frame_.width())),
                        std::max(1, static_cast<int>(frame_.height()))));
  surface_->show();
  // Read from the surface once it is placed and shown; a different density then asks for a new
  // layout.
  setScreen(Screen::forQScreen(surface_->screen()));
}

void Window::hide() {
  hideToolTip();
  closeMenu();
  if (surface_) surface_->hide();
}

bool Window::isVisible() const {
  return surface_ && surface_->isVisible();
}

void Window::surfaceExposed() {
  // The pass above may draw nothing, being too early or without changes, so the latest frame is
  // presented whatever it did.
  displayIfNeeded();
  // An exposed surface needs all of its content, changed or not.
  if (surface_) surface_->present(compositor_.frame(), QRegion());
  giveIconOnceDrawn();
}

void Window::surfaceResized(int width, int height) {
  // Compared as whole numbers, so the echo of our own request is no change: a frame 300.6 wide is
  // placed as 300, and the report of 300 leaves the fraction alone.
  if (width == static_cast<int>(frame_.width()) && height == static_cast<int>(frame_.height())) {
    return;
  }
  // Resize reports arrive after the fact: one for a size asked for before the
  // surface's latest geometry is stale, and taking it would undo the latest
  // request (and, with content that asks again, ping-pong for ever).
  if (surface_ && (width != surface_->width() || height != surface_->height())) return;
  setFrame(Rect(frame_.x(), frame_.y(), width, height));
}

void Window::surfaceScreenChanged(QScreen* screen) {
  setScreen(Screen::forQScreen(screen));
}

void Window::setScreen(std::shared_ptr<Screen> screen) {
  // Read before the screen is swapped, as backingScaleFactor() answers from screen_.
  const double scaleBefore = backingScaleFactor();
  screen_ = std::move(screen);
  // Frames sit on the device pixel grid: another density needs them aligned anew.
  if (contentView_ && backingScaleFactor() != scaleBefore) contentView_->setNeedsLayout(true);
}

double Window::backingScaleFactor() const {
  return screen_ ? screen_->backingScaleFactor() : 1.0;
}

// Holds until show() or a screen change of the surface puts a real screen in its place.
void Window::setBackingScaleFactor(double scale) {
  setScreen(Screen::screenWithBackingScaleFactor(scale));
}

void Window::setAppearance(std::shared_ptr<Appearance> appearance) {
  // Compared by pointer: altering the object already set and passing it again redraws nothing.
  if (appearance == appearance_) return;
  appearance_ = std::move(appearance);
  compositor_.setBackgroundColor(lookOf(appearance_).windowBackgroundColor(translucent_).qcolor());
  // Colours and images are worked out as they are drawn: everything is drawn
  // again, rasterized layers too, while animations go on where they are.
  if (contentView_) setTreeNeedsDisplay(*contentView_);
  if (toolTip_ && toolTip_->isVisible()) toolTip_->setAppearance(lookOf(appearance_));
}

quartz::VibrancyBlend Window::vibrancyBlend() const {
  return lookOf(appearance_).vibrancyBlend();
}

// Lasts until the first show() or a change of look, both of which set the look's own colour.
void Window::setBackgroundColor(const QColor& color) {
  compositor_.setBackgroundColor(color);
}

void Window::sendEvent(const Event& event) {
  // The press that closes a menu or tooltip still goes on to the view beneath it.
  if (event.type == Event::Type::MouseDown) {
    hideToolTip();
    closeMenu();
  }
  switch (event.type) {
    case Event::Type::MouseDown: {
      auto target = contentView_ ? contentView_->hitTest(event.locationInWindow) : nullptr;
      // Repeated presses are kept from controls, and they set no mouse target. After a normal
      // release cleared it, the drags and the release of a double click therefore reach no view.
      if (event.clickCount > 1) {
        if (target && !dynamic_cast<Control*>(target.get())) target->mouseDown(event);
        break;
      }
      mouseTarget_ = target;
      if (target) target->mouseDown(event);
      break;
    }
    case Event::Type::MouseDragged:
      // The pressed view gets the drags wherever the pointer is; if it has been destroyed
      // meanwhile, lock() gives null and they are dropped.
      if (auto target = mouseTarget_.lock()) target->mouseDragged(event);
      break;
    case Event::Type::MouseUp:
      if (auto target = mouseTarget_.lock()) {
        // Cleared before the call, so code run by mouseUp() finds the press over; the local
        // pointer keeps the view alive meanwhile.
        mouseTarget_.reset();
        target->mouseUp(event);
      }
      break;
  }
}

// Answers whether the key was used. An open menu takes precedence over everything; then come the
// window's own keys, the focused control, and last any shown control with that key equivalent.
bool Window::sendKeyEvent(const KeyEvent& event) {
  hideToolTip();
  if (auto* menu = shownMenu()) return menu->handleKey(event);
  keepFocusOnShownControl();
  switch (event.key) {
    case KeyEvent::Key::ContextMenu: {
      // Beneath the focused control, else near the window's corner.
      Point at{8.0, 8.0};
      if (const auto focused = firstResponder()) {
        const Rect own = focused->bounds();
        // Converting to a null view gives window coordinates. A control 100 by 20 centred at (60,
        // 40) gives (10, 50), its lower left corner.
        const Point centre = focused->convertPointToView(Point{own.midX(), own.midY()}, nullptr);
        at = Point{centre.x - own.width() / 2.0, centre.y + own.height() / 2.0};
      }
      showMenu(at, true);
      // With no provider or no items nothing opens, and the key counts as unused.
      return shownMenu() != nullptr;
    }
    case KeyEvent::Key::Tab:
      selectNextKeyView();
      return true;
    case KeyEvent::Key::Backtab:
      selectPreviousKeyView();
      return true;
    case KeyEvent::Key::Other:
      return false;
    default:
      break;
  }
  if (const auto focused = firstResponder(); focused && focused->keyDown(event)) return true;
  if (!contentView_) return false;
  // Front to back, as clicks go; the first shown control with the key acts.
  std::function<bool(View&)> equivalent = [&](View& view) {
    if (view.isHidden()) return false;
    const auto& subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
      if (equivalent(**it)) return true;
    }
    // Reached only after the subviews declined, so a nested control goes before the one holding
    // it; a hidden view has already ruled out its whole subtree.
    auto* control = dynamic_cast<Control*>(&view);
    return control && control->performKeyEquivalent(event);
  };
  // A key equivalent may run code that replaces the content view, so the tree being walked is held
  // until the walk ends.
  const auto keep = contentView_;
  return equivalent(*keep);
}

bool Window::isFirstResponder(const View& view) const {
  return firstResponder().get() == &view;
}

bool Window::makeFirstResponder(const std::shared_ptr<Control>& control) {
  // Null is allowed and clears the focus; a control that refuses focus leaves the present one as
  // it is.
  if (control && !control->acceptsFirstResponder()) return false;
  const auto previous = firstResponder();
  if (previous == control) return true;
  firstResponder_ = control;
  if (previous) previous->setNeedsDisplay(true);
  if (control) control->setNeedsDisplay(true);
  return true;
}

// Builds the Tab order afresh on each call. Controls are gathered in tree order, then each chain
// of nextKeyView links is followed from a control nothing links to. For A, B, C in the tree with
// only C linked to A, A is passed over at first, B comes alone, then C brings A: B, C, A.
std::vector<std::shared_ptr<Control>> Window::keyViewLoop() const {
  std::vector<std::shared_ptr<Control>> all;
  std::function<void(const std::shared_ptr<View>&)> collect =
      [&](const std::shared_ptr<View>& view) {
        if (auto control = std::dynamic_pointer_cast<Control>(view);
            control && control->acceptsFirstResponder()) {
          all.push_back(control);
        }
        for (const auto& subview : view->subviews()) collect(subview);
      };
  if (contentView_) collect(contentView_);

  std::set<const Control*> linkedTo;
  for (const auto& control : all) {
    if (const auto next = control->nextKeyView()) linkedTo.insert(next.get());
  }
  std::vector<std::shared_ptr<Control>> ordered;
  std::set<const Control*> placed;
  const auto follow = [&](std::shared_ptr<Control> control) {
    // A control already placed ends the walk, so the loop A to B to A stops after B.
    while (control && placed.insert(control.get()).second) {
      ordered.push_back(control);
      control = control->nextKeyView();
    }
  };
  for (const auto& control : all) {
    if (!linkedTo.count(control.get())) follow(control);
  }
  for (const auto& control : all) follow(control);  // the rest of a closed loop

  std::vector<std::shared_ptr<Control>> shown;
  for (const auto& control : ordered) {
    // Filtered only after ordering, so a hidden control still leads on to the next in its chain.
    // Links may also have brought in controls of other windows or ones that refuse focus.
    if (control->acceptsFirstResponder() && !control->isHiddenOrHasHiddenAncestor() &&
        control->window().get() == this) {
      shown.push_back(control);
    }
  }
  return shown;
}

void Window::selectNextKeyView() {
  const auto loop = keyViewLoop();
  if (loop.empty()) return;
  const auto at = std::find(loop.begin(), loop.end(), firstResponder());
  // Wraps from the last to the first; without a focused control in the loop, it starts at the
  // first.
  makeFirstResponder(at == loop.end() || at + 1 == loop.end() ? loop.front() : *(at + 1));
}

void Window::selectPreviousKeyView() {
  const auto loop = keyViewLoop();
  if (loop.empty()) return;
  const auto at = std::find(loop.begin(), loop.end(), firstResponder());
  // The mirror image: from the first, or from no focus, it goes to the last.
  makeFirstResponder(at == loop.end() || at == loop.begin() ? loop.back() : *(at - 1));
}

// Runs before each key and each display pass, so focus does not rest on a control that was hidden
// or taken away. If two buttons swap in one spot, the one now shown inherits the focus.
void Window::keepFocusOnShownControl() {
  const auto focused = firstResponder();
  if (!focused) return;
  if (focused->window().get() != this) {
    makeFirstResponder(nullptr);
    return;
  }
  if (!focused->isHiddenOrHasHiddenAncestor()) return;
  // Rebuilds a control's rectangle in window coordinates from its converted centre and own size,
  // so that controls with different parents can be compared.
  const auto inWindow = [](const Control& control) {
    const Rect own = control.bounds();
    const Point centre = control.convertPointToView(Point{own.midX(), own.midY()}, nullptr);
    return Rect(centre.x - own.width() / 2.0, centre.y - own.height() / 2.0, own.width(),
                own.height());
  };
  const Rect place = inWindow(*focused);
  const auto under =
      contentView_ ? contentView_->hitTest(Point{place.midX(), place.midY()}) : nullptr;
  auto standIn = std::dynamic_pointer_cast<Control>(under);
  // Only a control that takes exactly its place: what merely lies there now
  // (a button risen into an emptied row) is another control.
  if (standIn && standIn->acceptsFirstResponder() && inWindow(*standIn) == place) {
    makeFirstResponder(standIn);
  } else {
    makeFirstResponder(nullptr);
  }
}

std::shared_ptr<View> Window::toolTipOwnerAt(Point location) const {
  if (!contentView_) return nullptr;
  // Climbs to the nearest view with a tooltip, so a plain label inside such a view shows its
  // parent's.
  for (auto view = contentView_->hitTest(location); view; view = view->superview()) {
    if (view->hasToolTip()) return view;
  }
  return nullptr;
}

void Window::pointerMoved(Point location) {
  pointer_ = location;
  if (toolTip_ && toolTip_->isVisible()) {
    // Movement within the tooltip's own view leaves it up, without starting another wait.
    if (toolTipOwnerAt(location) == toolTipView_.lock()) return;
    hideToolTip();
  }
  if (toolTipTimer_) toolTipTimer_->invalidate();
  // Only once the pointer rests: every move starts the wait again.
  const std::weak_ptr<Window> weak = weak_from_this();
  toolTipTimer_ = foundation::Timer::schedule(
      kToolTipDelay, nullptr,
      [weak](foundation::Timer&) {
        if (const auto window = weak.lock()) window->showToolTipIfResting();
      },
      false);
}

void Window::pointerLeft() {
  hideToolTip();
}

void Window::showToolTipIfResting() {
  // Looked up again when the delay ends, as views may have moved under a resting pointer.
  const auto owner = toolTipOwnerAt(pointer_);
  if (!owner || !surface_ || !surface_->isVisible() || shownMenu()) return;
  const std::string text = owner->toolTip();
  if (text.empty()) return;
  if (!toolTip_) toolTip_ = std::make_unique<ToolTipWindow>();
  toolTip_->setAppearance(lookOf(appearance_));
  // Below the pointer, clear of its arrow.
  const QPoint global = surface_->mapToScreen(QPointF(pointer_.x, pointer_.y)) + QPoint(0, 20);
  toolTip_->showText(text, global, surface_->screen());
  toolTipView_ = owner;
}

void Window::hideToolTip() {
  // Ends a wait still under way too, so a press or key also stops a tooltip not yet shown. The
  // tooltip window itself is kept for the next one.
  if (toolTipTimer_) toolTipTimer_->invalidate();
  toolTipTimer_.reset();
  toolTipView_.reset();
  if (toolTip_ && toolTip_->isVisible()) toolTip_->hide();
}

ToolTipWindow* Window::shownToolTip() const {
  return toolTip_ && toolTip_->isVisible() ? toolTip_.get() : nullptr;
}

void Window::showMenu(Point location, bool fromKeyboard) {
  hideToolTip();
  if (!menuProvider_ || !surface_ || !surface_->isVisible()) return;
  // Asked at each opening, so the items reflect the state of that moment.
  std::vector<MenuItem> items = menuProvider_();
  if (items.empty()) return;
  if (!menu_) menu_ = std::make_unique<MenuWindow>();
  const QPoint anchor = surface_->mapToScreen(QPointF(location.x, location.y));
  // In the window's look, as its panel and tooltips are.
  menu_->popUp(Menu(std::move(items)), lookOf(appearance_), anchor, surface_.get(), fromKeyboard);
}

MenuWindow* Window::shownMenu() const {
  // The menu window is kept after it closes, so having one does not mean that it is open.
  return menu_ && menu_->isOpen() ? menu_.get() : nullptr;
}

void Window::closeMenu() {
  if (menu_) menu_->dismiss();
}

// One display pass: settle focus, lay out, bring layers in step, render if a frame is due, then
// decide when to wake next. Layout precedes the layers, so the frame shows views where it put
// them.
void Window::displayIfNeeded() {
  if (!contentView_) return;
  keepFocusOnShownControl();
  const auto keep = contentView_;
  if (contentView_->needsLayout()) contentView_->layoutSubtreeIfNeeded();
  const auto root = contentView_->layer();
  if (!root) return;
  const Size size = frame_.size;
  const double scale = backingScaleFactor() > 0 ? backingScaleFactor() : 1.0;
  root->setFrame(Rect(0, 0, size.width, size.height));
  ViewLayers::bringInStep(*contentView_, *root);
  const bool animating = ViewLayers::isAnimating(*contentView_) || root->isAnimatingInTree();

  const double now = foundation::Clock::current().monotonicNow();
  // Frames keep at least kFrameInterval apart. If that were 0.02, a pass at 10.005 after a frame
  // at 10.0 would wait until 10.02. A negative lastFrameTime_ never delays, and the 1e-9 keeps
  // rounding from refusing a pass that is just on time.
  const double earliest = lastFrameTime_ + kFrameInterval;
  const bool tooSoon = lastFrameTime_ >= 0.0 && now < earliest - 1e-9;
  if (!tooSoon && compositor_.renderFrame(*root, size, scale)) {
    lastFrameTime_ = now;
    if (surface_) {
      surface_->present(compositor_.frame(), compositor_.lastDamage());
      surface_->announceAccessibilityChanges();
    }
  } else if (tooSoon && compositor_.needsFrame(*root, size, scale)) {
    // Too soon after the last frame: come back when the next one is due.
    wakeForFrameAt(earliest, 0.0);
    // The wake-up is a single one, without a period: the pass it causes works out the rhythm of
    // any animation.
    return;
  }
  if (!animating) {
    cancelFrameWakeUp();
    return;
  }
  // Views moving in a group change every frame, and so does a layer moving
  // faster than a device pixel a frame; any other moved layer only when it
  // reaches the next whole device pixel.
  FrameWakeUp next{now + kFrameInterval, kFrameInterval};
  if (!ViewLayers::isAnimatingFrames(*contentView_)) {
    const auto change = root->nextPresentationChangeInTree(scale);
    if (change && change->period >= kFrameInterval) {
      // If a layer reaches a new device pixel every 0.1 seconds, the window wakes ten times a
      // second instead of once a frame.
      next = {std::max(change->time, lastFrameTime_ + kFrameInterval), change->period};
    }
  }
  // Nothing drawn now that would change now: no wake-up sooner than a frame.
  if (next.time <= now + 1e-6) next.time = now + kFrameInterval;
  wakeForFrameAt(next.time, next.period);
}

void Window::wakeForFrameAt(double when, double period) {
  const double now = foundation::Clock::current().monotonicNow();
  // The timer of the last step keeps its rhythm through a pass: reused as
  // long as its next firing is the wake-up wanted.
  constexpr double kSlack = 0.0005;
  if (frameTimer_ && frameTimer_->isValid()) {
    double nextFiring = frameTimer_->fireTime();
    // A repeating timer may still report the firing that led to this pass. With a period of 0.1, a
    // fire time of 5.0 and now at 5.001, the next is 5.1, so a wish for 5.1 keeps the timer.
    if (frameTimer_->repeats() && nextFiring <= now) nextFiring += frameTimer_->timeInterval();
    // A single-shot timer due at the right time will do for any period, since the pass it wakes
    // asks again.
    if (std::abs(nextFiring - when) < kSlack &&
        (!frameTimer_->repeats() || std::abs(frameTimer_->timeInterval() - period) < 1e-9)) {
      return;
    }
    frameTimer_->invalidate();
  }
  // Counts timers made, not calls: a reused timer returned above.
  ++frameRequests_;
  // Only a wake-up: the display cycle runs after every timer. With a step
  // length it repeats from its first firing on, however late this call came
  // after the last step: a timer made again each step costs a wake-up more.
  const double delay = std::max(0.0, when - now);
  const auto wake = [](foundation::Timer&) {};
  frameTimer_ = period > 0.0 ? foundation::Timer::scheduleRepeating(delay, period, nullptr, wake)
                             : foundation::Timer::schedule(delay, nullptr, wake, false);
}

// Without this, a repeating timer would go on waking the loop after the last animation ended.
void Window::cancelFrameWakeUp() {
  if (frameTimer_) frameTimer_->invalidate();
  frameTimer_.reset();
}

}  // namespace appkit
