// The layout half of View, kept on the layout floor beside the engine and the
// constraints it works with: constraints, content priorities and the passes
// that turn the solver's values into frames. The solver of a tree lives on
// its topmost view and is built at the first layout; after that constraint
// changes go into it incrementally, and only a change in the tree's shape
// (or in which views keep their frames) makes it build again.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/appkit/View.h"
#include "platform/appkit/ViewNaming.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "platform/appkit/layout/LayoutEngine.h"
#include "platform/appkit/layout/LayoutText.h"

namespace appkit {
namespace {

// A priority of 0 throws with a message ending in "set to 0, outside 1...1000", while 1 and 1000
// both pass. NaN throws too, since its comparisons are false.
void checkPriority(float priority, const char* what, const View& view) {
  checkLayoutPriority(priority, [&] { return std::string(what) + " of " + describeView(&view); });
}

// The enumerator's value is the index into the per-axis priority arrays, so renumbering the
// enumeration would change which slot is read and written.
int axis(LayoutConstraintOrientation orientation) {
  return static_cast<int>(orientation);
}

}  // namespace

// Defined here because delete needs the complete LayoutEngine type; code that only holds the
// pointer can do with a declaration.
void View::LayoutEngineDeleter::operator()(LayoutEngine* engine) const {
  delete engine;
}

// Climbs until a superview is missing or gone. Each parent is locked only for its own step, so the
// returned reference keeps nothing alive.
View& View::layoutRoot() {
  View* view = this;
  while (auto parent = view->superview_.lock()) view = parent.get();
  return *view;
}

// Null before the first layout and after a discard; callers then have no solver to update and just
// mark the layout as needed.
LayoutEngine* View::builtLayoutEngine() {
  return layoutRoot().layoutEngine_.get();
}

// Drops the engine of the whole tree, whichever view asks; layoutSubtreeIfNeeded builds the next
// one.
void View::discardLayoutEngine() {
  layoutRoot().layoutEngine_.reset();
  layoutInputChanged();
}

// Marks this view and the root, but not the views between them.
void View::layoutInputChanged() {
  needsLayout_ = true;
  layoutRoot().needsLayout_ = true;
}

void View::frameDidChangeForLayout() {
  LayoutEngine* engine = builtLayoutEngine();
  // When the engine answers false, it is thrown away and the next layout starts from a new one.
  if (engine && !engine->frameChanged(*this)) discardLayoutEngine();
  layoutInputChanged();
}

// Walks from this view up to the root, since a constraint may be held by any ancestor of its
// views. It drops those with either end in the subtree of `removed`; lists held by views below
// this one are not visited.
void View::dropConstraintsReferringTo(const View& removed) {
  auto refersToRemoved = [&removed](const std::shared_ptr<LayoutConstraint>& constraint) {
    auto first = constraint->firstItem();
    auto second = constraint->secondItem();
    return (first && first->isDescendantOf(removed)) || (second && second->isDescendantOf(removed));
  };
  for (View* view = this; view; view = view->superview_.lock().get()) {
    auto& list = view->constraints_;
    for (const auto& constraint : list) {
      if (!refersToRemoved(constraint)) continue;
      if (constraint->engine_) constraint->engine_->uninstall(*constraint);
      // An expired holder is also the mark by which the erase below finds the constraints to drop,
      // so this must come first.
      constraint->holder_.reset();
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::shared_ptr<LayoutConstraint>& constraint) {
                                return constraint->holder_.expired();
                              }),
               list.end());
  }
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
  if (translates == translatesAutoresizing_) return;
  translatesAutoresizing_ = translates;
  discardLayoutEngine();
}

Size View::intrinsicContentSize() const {
  return Size{kViewNoIntrinsicMetric, kViewNoIntrinsicMetric};
}

void View::invalidateIntrinsicContentSize() {
  // With an engine in place only this view's content is updated in it; the tree is not built
  // again.
  if (LayoutEngine* engine = builtLayoutEngine()) engine->contentChanged(*this);
  layoutInputChanged();
}

float View::contentHuggingPriorityForOrientation(LayoutConstraintOrientation orientation) const {
  return huggingPriority_[axis(orientation)];
}

void View::setContentHuggingPriority(float priority, LayoutConstraintOrientation orientation) {
  checkPriority(priority, "content hugging priority", *this);
  // Setting the same value again returns here and costs no layout. The range check comes first, so
  // a bad priority throws with the stored one unchanged.
  if (huggingPriority_[axis(orientation)] == priority) return;
  huggingPriority_[axis(orientation)] = priority;
  invalidateIntrinsicContentSize();
}

float View::contentCompressionResistancePriorityForOrientation(
    LayoutConstraintOrientation orientation) const {
  return compressionResistancePriority_[axis(orientation)];
}

void View::setContentCompressionResistancePriority(float priority,
                                                   LayoutConstraintOrientation orientation) {
  checkPriority(priority, "content compression resistance priority", *this);
  if (compressionResistancePriority_[axis(orientation)] == priority) return;
  compressionResistancePriority_[axis(orientation)] = priority;
  invalidateIntrinsicContentSize();
}

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
  // Adding a constraint to the view that already holds it changes nothing, not even its install
  // order.
  if (!constraint || constraint->holder().get() == this) return;
  // The constraint refers back to its holder through a weak pointer, which can be made only while
  // a shared_ptr owns this view.
  if (weak_from_this().expired()) {
    throwWithoutSharedOwner("cannot install the constraint " + constraint->description() + " on ",
                            "constraints");
  }
  auto first = constraint->firstItem();
  auto second = constraint->secondItem();
  // Tells a constraint that never had a second view from one whose second view is gone: with
  // NotAnAttribute, as for a fixed width, a null second item is accepted.
  const bool needsSecond = constraint->secondAttribute() != LayoutAttribute::NotAnAttribute;
  if (!first || (needsSecond && !second)) {
    throw std::logic_error("cannot install the constraint " + constraint->description() + " on " +
                           describeView(this) + ": one of its views no longer exists");
  }
  if (second && !first->ancestorSharedWithView(*second)) {
    throw std::logic_error("cannot install the constraint " + constraint->description() + " on " +
                           describeView(this) + ": its views " + describeView(first.get()) +
                           " and " + describeView(second.get()) + " have no common ancestor");
  }
  if (!first->isDescendantOf(*this) || (second && !second->isDescendantOf(*this))) {
    throw std::logic_error("cannot install the constraint " + constraint->description() + " on " +
                           describeView(this) + ", which is not an ancestor of all its views");
  }
  // Moves the constraint off its former holder only after every check has passed, so a throw above
  // leaves it installed where it was. Removing it also takes it out of the former engine and
  // clears holder_, which is set again below.
  if (auto former = constraint->holder()) former->removeConstraint(constraint);
  constraints_.push_back(constraint);
  constraint->holder_ = weak_from_this();
  // A constraint that moves between views takes a new place in the order, as if installed for the
  // first time.
  constraint->installOrder_ = LayoutConstraint::takeInstallOrder();
  if (LayoutEngine* engine = builtLayoutEngine()) engine->install(*constraint);
  layoutInputChanged();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  // Installed one by one: if the third throws, the first two stay installed.
  for (const auto& constraint : constraints) addConstraint(constraint);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
  // A constraint held by another view is left alone, even if that view is in the same tree.
  if (!constraint || constraint->holder().get() != this) return;
  if (constraint->engine_) constraint->engine_->uninstall(*constraint);
  constraint->holder_.reset();
  constraints_.erase(std::remove(constraints_.begin(), constraints_.end(), constraint),
                     constraints_.end());
  layoutInputChanged();
}

void View::layoutSubtreeIfNeeded() {
  View& root = layoutRoot();
  const auto keepAlive = root.weak_from_this().lock();  // a frame callback may drop the tree
  if (!root.layoutEngine_) {
    root.layoutEngine_.reset(new LayoutEngine(root, LayoutEngine::Purpose::Layout));
  }
  // The engine belongs to the root, so the whole tree is solved even when the call comes from a
  // view deep inside it.
  root.layoutEngine_->solve();
  // Parents first, so that each view hears of its new size before its
  // subviews move.
  root.layoutEngine_->assignFrames(*this, root);
}

Size View::fittingSize() {
  // A temporary engine with this view as its root: the tree's own engine is not touched, and no
  // frames are assigned here.
  LayoutEngine engine(*this, LayoutEngine::Purpose::Fitting);
  engine.solve();
  return engine.frameOf(*this).size;
}

}  // namespace appkit
