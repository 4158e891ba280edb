/*
 * Turns the constraints of one view tree into a linear solver's system and reads frames back out
 * of it. build() records the views in tree order, then adds kept frames, content sizes and
 * installed constraints in that order; when required ones clash, the later one is left out. Later
 * changes edit the solver in place or mark content dirty, and solve() applies what is pending and
 * updates the variables, so frameOf() and assignFrames() must come after it. An internal solver
 * error sets broken_, after which guarded() skips further changes until solve() rebuilds from the
 * tree.
 */
#include "platform/appkit/layout/LayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

#include "platform/appkit/ViewNaming.h"
#include "platform/appkit/WindowContext.h"
#include "platform/appkit/layout/LayoutText.h"

namespace appkit {
namespace {

// Low enough that any constraint of the content outweighs it (AppKit's
// "fitting size compression" level).
constexpr double kFittingPriority = 50.0;

// The switch has no default case, so a compiler can warn here when a relation is added to the
// enum.
layout::Relation solverRelation(LayoutRelation relation) {
  switch (relation) {
    case LayoutRelation::LessThanOrEqual:
      return layout::Relation::LessOrEqual;
    case LayoutRelation::GreaterThanOrEqual:
      return layout::Relation::GreaterOrEqual;
    case LayoutRelation::Equal:
      break;
  }
  return layout::Relation::Equal;
}

// Keeps the order of first appearance and ignores null, which is what describe() passes for the
// second item of a width or height compared with a constant.
void addUnique(std::vector<const View*>& views, const View* view) {
  if (view && std::find(views.begin(), views.end(), view) == views.end()) views.push_back(view);
}

// Axis 0 is horizontal and 1 vertical throughout this code; the cast relies on the enumeration
// being numbered the same way.
LayoutConstraintOrientation orientationOf(int axis) {
  return static_cast<LayoutConstraintOrientation>(axis);
}

// Hugging or compression resistance, as the view has it now.
float contentPriority(const View& view, int axis, bool compression) {
  return compression ? view.contentCompressionResistancePriorityForOrientation(orientationOf(axis))
                     : view.contentHuggingPriorityForOrientation(orientationOf(axis));
}

}  // namespace

std::function<bool()> LayoutEngine::injectSolverFault;

LayoutEngine::LayoutEngine(View& root, Purpose purpose) : purpose_(purpose) {
  build(root);
}

// Shared by the constructor and rebuild(), and expects empty containers. The records come first
// and outside guarded(), because the pins refer to their variables and the error message of
// guarded() names the view in records_.front().
void LayoutEngine::build(View& root) {
  ++enginesBuilt_;
  addRecords(root, 0);
  // All pins go in before any content, so that in a conflict with a kept frame it is the content
  // that is left out. A view that keeps its frame gets no content constraints at all.
  guarded([&] {
    for (auto& record : records_) addFramePins(record);
    for (auto& record : records_) {
      if (!record.keepsFrame) refreshContent(record);
    }
  });

  // Gathering goes view by view, which is not the order of installation. Sorting by installOrder_
  // makes the outcome of a conflict independent of the tree's shape: the constraint installed
  // earlier stays and the later one is left out.
  std::vector<LayoutConstraint*> installed;
  for (const auto& record : records_) {
    for (const auto& constraint : record.view->constraints()) installed.push_back(constraint.get());
  }
  std::sort(installed.begin(), installed.end(),
            [](const LayoutConstraint* a, const LayoutConstraint* b) {
              return a->installOrder_ < b->installOrder_;
            });
  entries_.reserve(installed.size());
  for (LayoutConstraint* constraint : installed) install(*constraint);

  // The root of a fitting engine has no pins, so this weak pull towards zero settles its size.
  // With content that resists compression below 120 at a higher priority, the width comes to rest
  // at 120 rather than 0.
  if (purpose_ == Purpose::Fitting) {
    guarded([&] {
      const ViewRecord& top = records_.front();
      solver_.addConstraint(layout::Constraint(layout::Expression(top.width),
                                               layout::Relation::Equal, kFittingPriority));
      solver_.addConstraint(layout::Constraint(layout::Expression(top.height),
                                               layout::Relation::Equal, kFittingPriority));
    });
  }
}

// Only InternalSolverError is caught here; an UnsatisfiableConstraint must be handled inside
// `change`. Once broken_ is set, later changes do nothing to the solver, while callers still keep
// their own entries in step. Setting changed_ makes sure the next solve() does not return early.
template <class Change>
void LayoutEngine::guarded(Change&& change) {
  if (broken_) return;
  try {
    if (injectSolverFault && injectSolverFault()) {
      throw layout::InternalSolverError("layout::Solver: a fault injected by a test");
    }
    change();
  } catch (const layout::InternalSolverError& error) {
    broken_ = true;
    changed_ = true;
    std::cerr << "The layout solver failed (" << error.what() << "); laying out "
              << describeView(records_.front().view) << " and its subviews afresh.\n"
              << std::flush;
  }
}

// The solver's state after an internal error is unknown, so everything is
// made again from the tree as it now stands.
void LayoutEngine::rebuild() {
  // The reference is taken before records_ is cleared; it refers to the view itself, not to the
  // record that goes away.
  View& root = *records_.front().view;
  if (purpose_ == Purpose::Layout) {
    // build() sets engine_ again only for the constraints it installs. Without this step, one that
    // it passes over would keep a slot number that now belongs to another entry.
    for (const Entry& entry : entries_) {
      if (entry.owner) entry.owner->engine_ = nullptr;
    }
  }
  solver_ = layout::Solver();
  records_.clear();
  indexOf_.clear();
  entries_.clear();
  freeEntries_.clear();
  dirtyContent_.clear();
  changed_ = true;
  mayHaveLeftOut_ = false;
  // Has to be cleared before build(), which would otherwise skip every guarded step. A new failure
  // during build() sets it again.
  broken_ = false;
  build(root);
}

// Constraints may outlive the engine, so their pointers back to it are cleared. A fitting engine
// never set them: they may belong to the layout engine of the same tree and must stay as they are.
LayoutEngine::~LayoutEngine() {
  if (purpose_ != Purpose::Layout) return;
  for (const Entry& entry : entries_) {
    if (entry.owner) entry.owner->engine_ = nullptr;
  }
}

// Walks depth first with the superview before its subviews, so a subtree is the unbroken range
// from its own index up to subtreeEnd. assignFrames() depends on both properties.
void LayoutEngine::addRecords(View& view, std::size_t parent) {
  const std::size_t index = records_.size();
  ViewRecord& record = records_.emplace_back();
  record.view = &view;
  record.parent = parent;
  record.isRoot = index == 0;
  record.keepsFrame = view.translatesAutoresizingMaskIntoConstraints() &&
                      !(record.isRoot && purpose_ == Purpose::Fitting);
  indexOf_.emplace(&view, index);
  for (const auto& subview : view.subviews()) addRecords(*subview, index);
  // Goes through the index because the recursive calls grow records_ and may move its elements,
  // which would leave `record` dangling.
  records_[index].subtreeEnd = records_.size();
}

// The variables are in root coordinates while frame() is relative to the superview, so a position
// is pinned as a difference: a view at x 10 in its superview gives left - parent.left - 10 == 0.
// frameChanged() relies on the order x, y, width, height, with x and y absent for the root.
void LayoutEngine::addFramePins(ViewRecord& record) {
  if (!record.keepsFrame) return;
  const Rect frame = record.view->frame();
  if (!record.isRoot) {
    const ViewRecord& parent = records_[record.parent];
    record.framePins.emplace_back(attributeExpression(record, LayoutAttribute::Left) -
                                      attributeExpression(parent, LayoutAttribute::Left) -
                                      frame.x(),
                                  layout::Relation::Equal);
    record.framePins.emplace_back(attributeExpression(record, LayoutAttribute::Top) -
                                      attributeExpression(parent, LayoutAttribute::Top) - frame.y(),
                                  layout::Relation::Equal);
  }
  record.framePins.emplace_back(record.width - frame.width(), layout::Relation::Equal);
  record.framePins.emplace_back(record.height - frame.height(), layout::Relation::Equal);
  // Each pin fixes a variable of its own, before anything else is added, so
  // none of them can fail.
  for (const auto& pin : record.framePins) solver_.addConstraint(pin);
}

// A view that is not in the tree, or whose frame the engine computes, has nothing pinned, and true
// means no rebuild is needed. After false the pins may be half old and half new, so the engine
// must not be used further.
bool LayoutEngine::frameChanged(const View& view) {
  ViewRecord* record = recordOf(&view);
  if (!record || !record->keepsFrame) return true;
  const Rect frame = view.frame();
  std::vector<double> values;
  if (!record->isRoot) values = {frame.x(), frame.y()};
  values.push_back(frame.width());
  values.push_back(frame.height());
  // Stays true when the engine is broken or breaks here: the next solve() then rebuilds it and
  // reads the new frame from the view.
  bool held = true;
  guarded([&] {
    try {
      for (std::size_t i = 0; i < values.size(); ++i) {
        // Pins have the form variable - value == 0, so the expression's constant is the negated
        // value: a width of 200 is stored as -200.
        solver_.setConstant(record->framePins[i], -values[i]);
      }
    } catch (const layout::UnsatisfiableConstraint&) {
      held = false;
      return;
    }
    retryLeftOut();
  });
  changed_ = true;
  return held;
}

// Only queues the view, so several changes between two solves cost one refresh; contentDirty keeps
// an index from being queued twice. Kept frames are ignored because they have no content
// constraints.
void LayoutEngine::contentChanged(const View& view) {
  ViewRecord* record = recordOf(&view);
  if (!record || record->keepsFrame || record->contentDirty) return;
  record->contentDirty = true;
  dirtyContent_.push_back(static_cast<std::size_t>(record - records_.data()));
  changed_ = true;
}

// Hugging keeps a size at most its content's, compression resistance at
// least, each at its own priority; slots 0 and 1 horizontal, 2 and 3 vertical.
void LayoutEngine::refreshContent(ViewRecord& record) {
  record.contentDirty = false;
  View& view = *record.view;
  const Size size = view.intrinsicContentSize();
  ContentConstraints& content = record.content;
  // On each axis the bound that loosens moves first: when the content shrinks,
  // compression resistance (>=) before hugging (<=), so that two required
  // bounds never cross on the way and report a conflict that is not there.
  int order[4] = {0, 1, 2, 3};
  // For a width going from 80 to 50, slot 1 (>= 50) now comes before slot 0 (<= 50); the other way
  // round, <= 50 would meet the old >= 80. When the size grows, the default order already loosens
  // hugging first.
  if (size.width < content.size.width) std::swap(order[0], order[1]);
  if (size.height < content.size.height) std::swap(order[2], order[3]);
  for (const int slot : order) {
    const int axis = slot / 2;
    const bool compression = slot % 2 == 1;
    const double metric = axis == 0 ? size.width : size.height;
    const double oldMetric = axis == 0 ? content.size.width : content.size.height;
    const float priority = contentPriority(view, axis, compression);
    const float oldPriority = compression ? content.compression[axis] : content.hugging[axis];
    auto& solved = content.solved[slot];
    // A negative metric means the view has no size of its own on this axis, so an existing bound
    // is taken out and none is put in its place.
    const bool wanted = metric >= 0.0;

    // With the same priority only the constant has to move, which is cheaper than removing and
    // adding. A changed priority needs a new constraint, and so does a slot that was left out,
    // since it has no solved constraint to adjust.
    if (wanted && solved && priority == oldPriority) {
      if (metric == oldMetric) continue;
      try {
        solver_.setConstant(*solved, -metric);
        continue;
      } catch (const layout::UnsatisfiableConstraint&) {
        // Falls through to be taken out and tried afresh, which reports it.
      }
    }
    if (solved) {
      solver_.removeConstraint(*solved);
      solved.reset();
    }
    content.leftOut[slot] = false;
    if (wanted) addContent(record, slot, metric, priority);
  }
  // Stored only after the loop, which compares against the old values. retryLeftOut() later reuses
  // these numbers instead of asking the view again.
  content.size = size;
  for (int axis = 0; axis < 2; ++axis) {
    content.hugging[axis] = contentPriority(view, axis, false);
    content.compression[axis] = contentPriority(view, axis, true);
  }
}

// Builds dimension - metric >= 0 for compression resistance or <= 0 for hugging, and records the
// result in either solved or leftOut. The slot must be empty beforehand, or the constraint already
// in the solver could no longer be removed.
void LayoutEngine::addContent(ViewRecord& record, int slot, double metric, float priority) {
  const int axis = slot / 2;
  const bool compression = slot % 2 == 1;
  const layout::Variable& dimension = axis == 0 ? record.width : record.height;
  layout::Constraint constraint(
      layout::Expression(dimension) - metric,
      compression ? layout::Relation::GreaterOrEqual : layout::Relation::LessOrEqual, priority);
  const auto describeIt = [&] { return describeContent(record, slot, constraint); };
  // The view keeps whether its content's conflict was told, across engines.
  bool reported = record.view->contentConflictReported();
  const bool added = tryAdd(constraint, describeIt, &reported);
  if (reported) record.view->setContentConflictReported();
  if (added) record.content.solved[slot] = constraint;
  record.content.leftOut[slot] = !added;
}

// Expects entry.solved to be empty. On a conflict it stays empty while the owner remains, and that
// combination is how retryLeftOut() recognises a constraint that is waiting.
void LayoutEngine::place(Entry& entry, LayoutConstraint& constraint) {
  auto solved = makeConstraint(constraint);
  if (!solved) return;
  const auto describeIt = [&] { return describe(constraint, *solved); };
  if (tryAdd(*solved, describeIt, &constraint.conflictReported_)) entry.solved = std::move(solved);
}

// Only a required constraint can fail to go in, so only taking out or moving
// a required one (or a kept frame, or content) can make room for it. The
// order is that of a solver built afresh: content first, then constraints as
// they were installed.
void LayoutEngine::retryLeftOut() {
  if (!mayHaveLeftOut_) return;
  // Cleared before the attempts, because tryAdd() sets it again for each one that still fails.
  mayHaveLeftOut_ = false;
  for (ViewRecord& record : records_) {
    if (record.contentDirty) continue;  // refreshed, then tried again, at the next solve
    const ContentConstraints& content = record.content;
    for (int slot = 0; slot < 4; ++slot) {
      if (!content.leftOut[slot]) continue;
      const int axis = slot / 2;
      const bool compression = slot % 2 == 1;
      addContent(record, slot, axis == 0 ? content.size.width : content.size.height,
                 compression ? content.compression[axis] : content.hugging[axis]);
    }
  }
  std::vector<std::size_t> leftOut;
  for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
    if (entries_[slot].owner && !entries_[slot].solved) leftOut.push_back(slot);
  }
  // Slots are reused after an uninstall, so their numbers do not follow the order of installation
  // and the waiting ones have to be sorted.
  std::sort(leftOut.begin(), leftOut.end(), [this](std::size_t a, std::size_t b) {
    return entries_[a].owner->installOrder_ < entries_[b].owner->installOrder_;
  });
  for (std::size_t slot : leftOut) place(entries_[slot], *entries_[slot].owner);
  changed_ = true;
}

// Does nothing when an item has no record in this tree; engine_ is then not set, and later change
// calls for the constraint return at once. Otherwise the constraint gets a slot even if it
// conflicts, so that it can be retried.
void LayoutEngine::install(LayoutConstraint& constraint) {
  auto solved = makeConstraint(constraint);
  if (!solved) return;
  std::size_t slot;
  if (!freeEntries_.empty()) {
    slot = freeEntries_.back();
    freeEntries_.pop_back();
  } else {
    slot = entries_.size();
    entries_.emplace_back();
  }
  entries_[slot].owner = &constraint;
  // A fitting engine is temporary and only reads the tree; taking over these fields would cut the
  // constraint off from the layout engine that tracks it.
  if (purpose_ == Purpose::Layout) {
    constraint.engine_ = this;
    constraint.engineSlot_ = slot;
  }
  const auto describeIt = [&] { return describe(constraint, *solved); };
  guarded([&] {
    if (tryAdd(*solved, describeIt, &constraint.conflictReported_)) {
      entries_[slot].solved = std::move(solved);
    }
  });
  changed_ = true;
}

void LayoutEngine::uninstall(LayoutConstraint& constraint) {
  // Covers a constraint that never got a slot as well as one tracked by a different engine.
  if (constraint.engine_ != this) return;
  Entry& entry = entries_[constraint.engineSlot_];
  // Has to be read before the entry is reset. Removing an optional constraint never makes room for
  // a required one, so only a required one leads to a retry.
  const bool loosens = entry.solved && entry.solved->isRequired();
  if (entry.solved) guarded([&] { solver_.removeConstraint(*entry.solved); });
  // Done even if the engine is broken and the removal was skipped, so that no entry keeps a
  // pointer to a constraint that may soon be destroyed.
  entry = Entry();
  freeEntries_.push_back(constraint.engineSlot_);
  constraint.engine_ = nullptr;
  changed_ = true;
  if (loosens) guarded([&] { retryLeftOut(); });
}

// Changes the constant in place when the constraint is in the solver. The sign is negative because
// makeConstraint() moves the constant to the left side of the relation.
void LayoutEngine::constantChanged(LayoutConstraint& constraint) {
  if (constraint.engine_ != this) return;
  Entry& entry = entries_[constraint.engineSlot_];
  changed_ = true;
  guarded([&] {
    if (entry.solved) {
      const bool required = entry.solved->isRequired();
      try {
        solver_.setConstant(*entry.solved, -constraint.constant_);
      } catch (const layout::UnsatisfiableConstraint&) {
        // Taken out and tried afresh with its new constant, which reports it.
        solver_.removeConstraint(*entry.solved);
        entry.solved.reset();
        place(entry, constraint);
      }
      // The new constant may be looser than the old one, so constraints that were left out get
      // another chance.
      if (required) retryLeftOut();
      return;
    }
    // Left out: try it with its new constant, as an engine built afresh would.
    place(entry, constraint);
  });
}

// A constraint's strength is fixed when it is added, so it is removed and added again. No retry
// follows: an installed constraint may not change between required and optional, and removing an
// optional one frees no room.
void LayoutEngine::priorityChanged(LayoutConstraint& constraint) {
  if (constraint.engine_ != this) return;
  Entry& entry = entries_[constraint.engineSlot_];
  changed_ = true;
  guarded([&] {
    if (entry.solved) {
      solver_.removeConstraint(*entry.solved);
      entry.solved.reset();
    }
    place(entry, constraint);
  });
}

// Pending content goes in first because it can alter the system, and the variables are read out
// only if something changed since the last call. The second check for broken_ catches a failure
// during that refresh, so that the same pass can still give a layout.
void LayoutEngine::solve() {
  // A second failure right after a rebuild is left for the next pass rather
  // than retried here without end.
  if (broken_) rebuild();
  guarded([&] {
    if (!dirtyContent_.empty()) {
      for (std::size_t index : dirtyContent_) refreshContent(records_[index]);
      dirtyContent_.clear();
      retryLeftOut();  // content that shrank may make room
    }
  });
  if (broken_) rebuild();
  if (!changed_) return;
  solver_.updateVariables();
  changed_ = false;
}

// A view without a record in this tree gets back the frame it already has.
Rect LayoutEngine::frameOf(const View& view) const {
  const ViewRecord* record = recordOf(&view);
  return record ? frameOf(*record) : view.frame();
}

Rect LayoutEngine::frameOf(const ViewRecord& record) const {
  const Rect current = record.view->frame();
  if (record.keepsFrame) return current;
  if (record.isRoot) {
    return Rect(current.x(), current.y(), record.width.value(), record.height.value());
  }
  const ViewRecord& parent = records_[record.parent];
  const double parentLeft = parent.isRoot ? 0.0 : parent.left.value();
  // Variables are in root coordinates, so the superview's position is subtracted: left 35 in a
  // superview at 20 gives x 15. The root has no position variables and counts as 0.
  const double parentTop = parent.isRoot ? 0.0 : parent.top.value();
  return Rect(record.left.value() - parentLeft, record.top.value() - parentTop,
              record.width.value(), record.height.value());
}

// Rounds halves upwards for negative values too: at scale 1, 2.5 becomes 3 and -2.5 becomes -2.
// Shifting a view by whole pixels therefore never changes how its edges round.
double LayoutEngine::alignedToPixels(double value, double scale) {
  // The bias keeps a solver value a hair either side of a half pixel from
  // rounding one way in one pass and the other way in the next.
  return std::floor(value * scale + 0.5 + 1e-7) / scale;
}

// Rounds the edges and derives the size from them, so neighbours that share an edge still meet. At
// scale 2, left 10.3 and width 20.4 give edges 10.5 and 30.5 and a width of 20, whereas rounding
// the width by itself would give 20.5 and overlap a neighbour starting at 30.7.
Rect LayoutEngine::alignedFrameOf(const ViewRecord& record, double scale) const {
  const Rect current = record.view->frame();
  if (record.isRoot) {
    return Rect(current.x(), current.y(), alignedToPixels(record.width.value(), scale),
                alignedToPixels(record.height.value(), scale));
  }
  const double left = alignedToPixels(record.left.value(), scale);
  const double top = alignedToPixels(record.top.value(), scale);
  const double right = alignedToPixels(record.left.value() + record.width.value(), scale);
  const double bottom = alignedToPixels(record.top.value() + record.height.value(), scale);
  // Relative to where the superview really is, which is aligned too (or kept
  // as it was given), so the view's edges land on the grid in the window.
  Point parentOrigin{0.0, 0.0};
  // Adds up the frames the superviews have now, so they must have been assigned already;
  // assignFrames() goes through parents first for this reason.
  for (const ViewRecord* parent = &records_[record.parent]; !parent->isRoot;
       parent = &records_[parent->parent]) {
    parentOrigin.x += parent->view->frame().x();
    parentOrigin.y += parent->view->frame().y();
  }
  return Rect(left - parentOrigin.x, top - parentOrigin.y, right - left, bottom - top);
}

bool LayoutEngine::assignFrames(View& from, const View& root) {
  auto it = indexOf_.find(&from);
  if (it == indexOf_.end()) return true;
  const auto window = root.windowContext();
  const double windowScale = window ? window->backingScaleFactor() : 1.0;
  const double scale = windowScale > 0.0 ? windowScale : 1.0;
  // Records lie in tree order, so this range is exactly `from` and everything below it.
  for (std::size_t i = it->second, end = records_[i].subtreeEnd; i < end; ++i) {
    ViewRecord& record = records_[i];
    if (!record.keepsFrame) {
      record.view->setFrame(alignedFrameOf(record, scale));
      // setFrame() can run callbacks that make the root drop or replace this engine. In that case
      // `this` may be gone, so the function returns without touching another member.
      if (!root.holdsLayoutEngine(this)) return false;
    }
    record.view->setNeedsLayout(false);
  }
  return true;
}

// The root is the origin of the tree's coordinates, so its left and top are 0
// rather than variables.
layout::Expression LayoutEngine::attributeExpression(const ViewRecord& record,
                                                     LayoutAttribute attribute) const {
  layout::Expression expression;
  auto position = [&](const layout::Variable& origin, const layout::Variable& size,
                      double sizeFactor) {
    if (!record.isRoot) expression.terms.emplace_back(origin);
    if (sizeFactor != 0.0) expression.terms.emplace_back(size, sizeFactor);
  };
  switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
      position(record.left, record.width, 0.0);
      break;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
      position(record.left, record.width, 1.0);
      break;
    case LayoutAttribute::CenterX:
      position(record.left, record.width, 0.5);
      break;
    case LayoutAttribute::Top:
      position(record.top, record.height, 0.0);
      break;
    case LayoutAttribute::Bottom:
      position(record.top, record.height, 1.0);
      break;
    case LayoutAttribute::CenterY:
      position(record.top, record.height, 0.5);
      break;
    case LayoutAttribute::Width:
      expression.terms.emplace_back(record.width);
      break;
    case LayoutAttribute::Height:
      expression.terms.emplace_back(record.height);
      break;
    case LayoutAttribute::NotAnAttribute:
      break;
  }
  return expression;
}

// Moves everything to the left side: width == other.width * 0.5 + 10 becomes width - 0.5 *
// other.width - 10 == 0. Returns nothing when an item that is needed has been destroyed or lies
// outside this tree.
std::optional<layout::Constraint> LayoutEngine::makeConstraint(
    const LayoutConstraint& constraint) const {
  const ViewRecord* first = recordOf(constraint.firstItem_.lock().get());
  if (!first) return std::nullopt;
  layout::Expression expression = attributeExpression(*first, constraint.firstAttribute_);
  if (constraint.secondAttribute_ != LayoutAttribute::NotAnAttribute) {
    const ViewRecord* second = recordOf(constraint.secondItem_.lock().get());
    if (!second) return std::nullopt;
    expression -=
        attributeExpression(*second, constraint.secondAttribute_) * constraint.multiplier_;
  }
  expression.constant -= constraint.constant_;
  return layout::Constraint(std::move(expression), solverRelation(constraint.relation_),
                            constraint.priority_);
}

const LayoutEngine::ViewRecord* LayoutEngine::recordOf(const View* view) const {
  if (!view) return nullptr;
  auto it = indexOf_.find(view);
  return it == indexOf_.end() ? nullptr : &records_[it->second];
}

LayoutEngine::ViewRecord* LayoutEngine::recordOf(const View* view) {
  return const_cast<ViewRecord*>(std::as_const(*this).recordOf(view));
}

// A conflict is an ordinary outcome here, not an error. The description is passed as a function
// because building the text is only worthwhile for the first report; later failures of the same
// source are silent but still set mayHaveLeftOut_.
bool LayoutEngine::tryAdd(const layout::Constraint& constraint,
                          const std::function<Described()>& description, bool* reported) {
  try {
    solver_.addConstraint(constraint);
    return true;
  } catch (const layout::UnsatisfiableConstraint&) {
    mayHaveLeftOut_ = true;
    if (!*reported) {
      *reported = true;
      report(description());
    }
    return false;
  }
}

std::vector<LayoutEngine::Described> LayoutEngine::requiredConstraints() const {
  std::vector<Described> required;
  for (const ViewRecord& record : records_) {
    static const char* const kPinNames[] = {"x", "y", "width", "height"};
    // The root has no pins for x and y, so its first pin has to be matched with "width", two
    // places into the names.
    const std::size_t firstName = record.isRoot ? 2 : 0;
    for (std::size_t i = 0; i < record.framePins.size(); ++i) {
      const Rect frame = record.view->frame();
      const double values[] = {frame.x(), frame.y(), frame.width(), frame.height()};
      required.push_back({record.framePins[i],
                          describeView(record.view) +
                              " keeps its frame: " + kPinNames[firstName + i] +
                              " == " + layoutNumberText(values[firstName + i]),
                          {record.view}});
    }
    for (int slot = 0; slot < 4; ++slot) {
      const auto& solved = record.content.solved[slot];
      if (solved && solved->isRequired()) {
        required.push_back(describeContent(record, slot, *solved));
      }
    }
  }
  for (const Entry& entry : entries_) {
    if (entry.owner && entry.solved && entry.solved->isRequired()) {
      required.push_back(describe(*entry.owner, *entry.solved));
    }
  }
  return required;
}

// Names the smallest set of required constraints that the failing one cannot
// hold with (found by leaving out one at a time), so the reader sees the
// conflict rather than the whole layout.
void LayoutEngine::report(const Described& failing) const {
  std::vector<Described> conflicting = requiredConstraints();
  auto satisfiable = [&](const std::vector<Described>& set) {
    layout::Solver trial;
    try {
      for (const auto& item : set) trial.addConstraint(item.constraint);
      trial.addConstraint(failing.constraint);
    } catch (const layout::UnsatisfiableConstraint&) {
      return false;
    } catch (const layout::InternalSolverError&) {
      return false;  // keeps the constraint in the report rather than guessing
    }
    return true;
  };
  // Runs backwards so that erasing an item leaves the indices still to come unchanged. With A, B
  // and C in place and a failing one that clashes only with B, C is dropped since the conflict
  // remains, B is kept since the rest would fit, and A is dropped.
  for (std::size_t i = conflicting.size(); i-- > 0;) {
    std::vector<Described> without = conflicting;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
    if (!satisfiable(without)) conflicting = std::move(without);
  }

  std::vector<const View*> views;
  // The views of the failing constraint are listed first, followed by the others in the order the
  // conflict mentions them.
  for (const View* view : failing.views) addUnique(views, view);
  std::string text = "Unable to satisfy the required layout constraints. Leaving out\n    " +
                     failing.text + "\nwhich cannot hold together with\n";
  for (const auto& item : conflicting) {
    text += "    " + item.text + "\n";
    for (const View* view : item.views) addUnique(views, view);
  }
  text += "Views: ";
  for (std::size_t i = 0; i < views.size(); ++i) {
    text += (i ? ", " : "") + describeView(views[i]);
  }
  text += "\n";
  std::cerr << text << std::flush;
}

LayoutEngine::Described LayoutEngine::describe(const LayoutConstraint& constraint,
                                               const layout::Constraint& solved) const {
  Described described{solved, constraint.description(), {}};
  addUnique(described.views, constraint.firstItem_.lock().get());
  addUnique(described.views, constraint.secondItem_.lock().get());
  return described;
}

LayoutEngine::Described LayoutEngine::describeContent(const ViewRecord& record, int slot,
                                                      const layout::Constraint& solved) const {
  const int axis = slot / 2;
  const bool compression = slot % 2 == 1;
  const View& view = *record.view;
  // addContent() stored the metric negated, as the constant of dimension - metric, so the sign is
  // turned back for the text.
  const double metric = -solved.expression().constant;
  const float priority = contentPriority(view, axis, compression);
  std::string text = describeView(&view) + (axis == 0 ? ".width" : ".height") +
                     (compression ? " >= " : " <= ") + layoutNumberText(metric) +
                     (compression ? " (compression resistance" : " (content hugging");
  if (priority < kLayoutPriorityRequired) text += " @" + layoutNumberText(priority);
  text += ")";
  return {solved, text, {&view}};
}

}  // namespace appkit
