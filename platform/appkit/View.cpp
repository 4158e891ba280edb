/*
 * Keeps a tree of views, turns points between their coordinate systems and passes word of stale
 * drawing to the right layer. Superviews own their subviews and subviews point back weakly, so
 * questions about ancestors, windows and layers are answered by climbing those weak links. Frame,
 * visibility and layer changes all end in markNeedsDisplay, which climbs to the nearest layer.
 * Adding or removing a view discards the tree's layout engine and asks for new layout and drawing.
 */
#include "platform/appkit/View.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/appkit/AnimationContext.h"
#include "platform/appkit/ViewNaming.h"
#include "platform/foundation/Clock.h"

namespace appkit {

View::View() = default;

View::~View() {
  // layer() hands out shared ownership, so the layer can outlive the view and must not keep it as
  // delegate.
  if (layer_) layer_->setDelegate(nullptr);
}

void View::addSubview(const std::shared_ptr<View>& view) {
  if (!view) return;
  // A cycle would leave the tree without a root and its views owning each other.
  if (isDescendantOf(*view)) {
    throw std::logic_error(
        "cannot add " + describeView(view.get()) + " as a subview of " + describeView(this) + ": " +
        describeView(view.get()) +
        (view.get() == this ? " is the view itself" : " is an ancestor of " + describeView(this)));
  }
  // Tested before the view leaves its former superview, so that a throw leaves both trees as they
  // were.
  if (weak_from_this().expired()) {
    throwWithoutSharedOwner("cannot add " + describeView(view.get()) + " as a subview of ",
                            "subviews");
  }
  // This also covers a view that is already a subview here: it moves to the front instead of being
  // listed twice.
  view->removeFromSuperview();
  // The view's tree joins this one, so both solvers are out of date.
  view->layoutEngine_.reset();
  discardLayoutEngine();
  subviews_.push_back(view);
  view->superview_ = weak_from_this();
  setNeedsLayout(true);
  setNeedsDisplay(true);
}

void View::throwWithoutSharedOwner(const std::string& operation, const char* added) const {
  throw std::logic_error(operation + describeView(this) +
                         ": the view must be owned by a std::shared_ptr before " + added +
                         " are added (so not from its constructor)");
}

void View::removeFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  // As in AppKit, constraints that refer to the leaving views go with them.
  parent->discardLayoutEngine();
  // The engine points to the constraints, so it is let go before they are dropped.
  parent->dropConstraintsReferringTo(*this);
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [this](const std::shared_ptr<View>& v) { return v.get() == this; }),
                 siblings.end());
  superview_.reset();
  parent->setNeedsLayout(true);
  parent->setNeedsDisplay(true);
}

bool View::isDescendantOf(const View& other) const {
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    if (v == &other) return true;
  }
  return false;
}

std::shared_ptr<View> View::ancestorSharedWithView(const View& other) const {
  // Climbing from the receiver, the first view that also has `other` below it is the nearest
  // shared one. shared_from_this() throws when no std::shared_ptr owns the receiver.
  for (auto v = std::const_pointer_cast<View>(shared_from_this()); v; v = v->superview()) {
    if (other.isDescendantOf(*v)) return v;
  }
  return nullptr;
}

std::shared_ptr<Window> View::window() const {
  const View* v = this;
  while (auto parent = v->superview_.lock()) v = parent.get();
  return v->window_.lock();
}

std::shared_ptr<const WindowContext> View::windowContext() const {
  const View* v = this;
  while (auto parent = v->superview_.lock()) v = parent.get();
  return v->windowContext_.lock();
}

void View::setFrame(const Rect& frame) {
  if (frame == frame_) return;
  // Must be read before frame_ changes, since it mixes towards frame_. A move interrupted halfway
  // from x 0 to 100 thus restarts from 50, not from 0 or 100.
  const Rect shownBefore = presentationFrame();
  const bool resized = frame.size != frame_.size;
  const bool moved = frame.origin != frame_.origin;
  // The place being left is marked here and the new one at the end, as both need redrawing in the
  // superview.
  markFrameInSuperview(shownBefore);
  frame_ = frame;
  AnimationContext& context = AnimationContext::currentContext();
  if (context.animatesImplicitly()) {
    frameAnimation_ = FrameAnimation{shownBefore, foundation::Clock::current().monotonicNow(),
                                     context.duration()};
    context.noteImplicitAnimation();
  } else {
    frameAnimation_.reset();
  }
  // A view that keeps its frame tells the solver; the root's origin is not in it.
  if (translatesAutoresizing_ && (resized || (moved && superview_.lock()))) {
    frameDidChangeForLayout();
  }
  // A mere move leaves the view's own content valid; only a new size calls the hook and redraws
  // it.
  if (resized) {
    frameDidChange();
    setNeedsDisplay(true);
  }
  markFrameInSuperview(frame_);
}

Rect View::presentationFrame() const {
  if (!frameAnimation_) return frame_;
  const double elapsed = foundation::Clock::current().monotonicNow() - frameAnimation_->beginTime;
  // The duration test also keeps the division below from dividing by zero.
  if (frameAnimation_->duration <= 0.0 || elapsed >= frameAnimation_->duration) return frame_;
  // Progress is linear: 0.1 s into a 0.25 s move, t is 0.4, so x going from 0 to 100 shows at 40.
  const double t = std::max(0.0, elapsed / frameAnimation_->duration);
  const Rect& a = frameAnimation_->from;
  auto mix = [t](double from, double to) { return from + (to - from) * t; };
  return Rect(mix(a.x(), frame_.x()), mix(a.y(), frame_.y()), mix(a.width(), frame_.width()),
              mix(a.height(), frame_.height()));
}

// Asks the clock, because frameAnimation_ stays set after its time has run out.
bool View::isAnimatingFrame() const {
  if (!frameAnimation_) return false;
  const double elapsed = foundation::Clock::current().monotonicNow() - frameAnimation_->beginTime;
  return elapsed < frameAnimation_->duration;
}

void View::markFrameInSuperview(const Rect& frame) {
  // A layer of its own moves with the view; the superview's drawing does not change.
  if (layer_) return;
  if (auto parent = superview_.lock()) parent->markNeedsDisplay(frame);
}

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  markFrameInSuperview(presentationFrame());
}

bool View::isHiddenOrHasHiddenAncestor() const {
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    if (v->hidden_) return true;
  }
  return false;
}

namespace {
// The chain from the root of the tree down to `view`.
std::vector<const View*> chainFromRoot(const View* view) {
  std::vector<const View*> chain;
  for (const View* v = view; v; v = v->superview().get()) chain.push_back(v);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// A point in the root's frame space (y down, origin at the root's top-left)
// moved into `view`'s own drawing coordinates, and back.
Point rootToLocal(Point p, const View* view) {
  const auto chain = chainFromRoot(view);
  // Starts at 1 because the root's own origin is not part of its space. With frames at (10, 20)
  // and, inside it, (5, 5), root point (25, 35) becomes (10, 10); in an unflipped view 40 high, y
  // then turns into 30.
  for (std::size_t i = 1; i < chain.size(); ++i) {
    p.x -= chain[i]->frame().x();
    p.y -= chain[i]->frame().y();
  }
  if (!view->isFlipped()) p.y = view->frame().height() - p.y;
  return p;
}

Point localToRoot(Point p, const View* view) {
  // The flip is undone first, since the offsets added below are y down.
  if (!view->isFlipped()) p.y = view->frame().height() - p.y;
  const auto chain = chainFromRoot(view);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    p.x += chain[i]->frame().x();
    p.y += chain[i]->frame().y();
  }
  return p;
}
}  // namespace

// Goes through the root's space, so both views must be in one tree. Model frames are used, so a
// running animation does not affect the result.
Point View::convertPointFromView(Point point, const View* view) const {
  const Point inRoot = view ? localToRoot(point, view) : point;
  return rootToLocal(inRoot, this);
}

Point View::convertPointToView(Point point, const View* view) const {
  const Point inRoot = localToRoot(point, this);
  return view ? rootToLocal(inRoot, view) : inRoot;
}

std::shared_ptr<View> View::hitTest(Point pointInSuperview) {
  if (hidden_ || !frame_.containsPoint(pointInSuperview)) return nullptr;
  const Point inSelf{pointInSuperview.x - frame_.x(), pointInSuperview.y - frame_.y()};
  // Back to front in the list, as the last subview is drawn front-most. A subview's part outside
  // this frame gets no hits, because the frame test above comes first.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (auto hit = (*it)->hitTest(inSelf)) return hit;
  }
  return shared_from_this();
}

void View::drawRect(const Rect&) {}

// Passing false only clears the flag; areas already marked in a layer stay marked.
void View::setNeedsDisplay(bool needsDisplay) {
  needsDisplay_ = needsDisplay;
  if (needsDisplay) markNeedsDisplay(Rect(0, 0, frame_.width(), frame_.height()));
}

void View::setNeedsDisplayInRect(const Rect& rect) {
  needsDisplay_ = true;
  // Own coordinates are y up unless flipped; layers are y down.
  const double top = isFlipped() ? rect.y() : frame_.height() - rect.maxY();
  // Unflipped and 100 high, a rect at y 10 with height 20 has its top at 100 - 30 = 70.
  markNeedsDisplay(Rect(rect.x(), top, rect.width(), rect.height()));
}

void View::markNeedsDisplay(Rect rect) {
  for (View* view = this; view; view = view->superview_.lock().get()) {
    if (view->layer_) {
      view->layer_->setNeedsDisplayInRect(rect);
      return;
    }
    // Offsets use the shown frame, since that is where the pixels are during an animation. The
    // layer's own view adds no offset, and without a layer up to the root nothing is marked.
    const Rect shown = view->presentationFrame();
    rect.origin.x += shown.x();
    rect.origin.y += shown.y();
  }
}

void View::setWantsLayer(bool wantsLayer) {
  if (wantsLayer == static_cast<bool>(layer_)) return;
  // What the view drew moves between its own layer and its ancestor's.
  markFrameInSuperview(presentationFrame());
  if (wantsLayer) {
    layer_ = quartz::Layer::layer();
    layer_->setDelegate(this);
    // Starts where the view is shown, so that one in mid-move does not jump.
    layer_->setFrame(presentationFrame());
  } else {
    layer_->setDelegate(nullptr);
    layer_->removeFromSuperlayer();
    layer_.reset();
    // The mark made above had no effect while layer_ was set; now it reaches the ancestor that
    // takes over the drawing.
    markFrameInSuperview(presentationFrame());
  }
  setNeedsDisplay(true);
}

void View::mouseDown(const Event&) {}
void View::mouseDragged(const Event&) {}
void View::mouseUp(const Event&) {}

}  // namespace appkit
