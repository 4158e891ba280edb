#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/appkit/View.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "platform/layout/Solver.h"

namespace appkit {

// The solver for one view tree. Every view gets four variables, left, top,
// width and height, all in the coordinates of the tree's root (y down), so a
// constraint may tie views of different levels together; frames are made
// relative to the superview only when they are read.
//
// A view that translates its autoresizing mask into constraints keeps the
// frame it was given: its frame becomes required equalities (the root: width
// and height; any other view: also its origin in its superview), and a new
// frame changes their constants in place. Required constraints rather than
// edit variables, because a suggested value is never required: content that
// asked for more room would push a fixed frame about. fittingSize builds a
// separate engine in which the receiver's frame is not fixed but drawn towards
// zero at a very low priority, so the content decides its size.
class LayoutEngine {
 public:
  enum class Purpose { Layout, Fitting };

  // Builds the solver for `root` and everything below it.
  LayoutEngine(View& root, Purpose purpose);
  ~LayoutEngine();
  LayoutEngine(const LayoutEngine&) = delete;
  LayoutEngine& operator=(const LayoutEngine&) = delete;

  // A constraint just installed on a view of this tree; one that cannot hold
  // with the required constraints in place is reported (once) and left out
  // until the required constraints loosen enough to let it in.
  void install(LayoutConstraint& constraint);
  void uninstall(LayoutConstraint& constraint);
  void constantChanged(LayoutConstraint& constraint);
  void priorityChanged(LayoutConstraint& constraint);
  // The frame of a view that keeps its frame changed. Returns false when the
  // new frame cannot hold together with required content, in which case the
  // engine has to be built again.
  bool frameChanged(const View& view);
  // The view's intrinsic size or content priorities changed; read again at
  // the next solve.
  void contentChanged(const View& view);

  // Brings every variable up to date. After an internal solver error in any
  // change (which the solver rules out, but a widget runs for days) the engine
  // is built afresh for the tree here, with one report on standard error.
  void solve();
  // Valid after solve(): the view's frame in its superview's coordinates (the
  // root's origin stays where it is).
  Rect frameOf(const View& view) const;
  // Sets the frames of `from` and every view below it, parents first, each
  // edge rounded to the nearest device pixel of the root's window (scale 1
  // with no window); the solver's values stay exact. False
  // when a frame callback changed the tree (`root` holds this engine no
  // longer) and the rest was left for the next pass.
  bool assignFrames(View& from, const View& root);

  // Tests only: when set, asked before each change to the solver; true makes
  // that change fail as an internal solver error would.
  static std::function<bool()> injectSolverFault;
  // Tests only: how many engines were built from a tree (rebuilds included)
  // in this process, for layout or fitting.
  static std::uint64_t enginesBuilt() { return enginesBuilt_; }

 private:
  struct ContentConstraints {
    Size size{kViewNoIntrinsicMetric, kViewNoIntrinsicMetric};
    float hugging[2] = {0, 0};
    float compression[2] = {0, 0};
    // Hugging and compression resistance, horizontally then vertically.
    std::optional<layout::Constraint> solved[4];
    bool leftOut[4] = {false, false, false, false};  // wanted, but in conflict
  };

  struct ViewRecord {
    View* view = nullptr;
    std::size_t parent = 0;      // index of the superview's record; 0 for the root
    std::size_t subtreeEnd = 0;  // records are in tree order: the subtree ends here
    bool isRoot = false;
    bool keepsFrame = false;
    layout::Variable left, top, width, height;
    std::vector<layout::Constraint> framePins;  // x, y (not the root), width, height
    ContentConstraints content;
    bool contentDirty = false;
  };

  struct Entry {
    LayoutConstraint* owner = nullptr;
    std::optional<layout::Constraint> solved;  // none while left out
  };

  // A required constraint of the solver and how to describe it.
  struct Described {
    layout::Constraint constraint;
    std::string text;
    std::vector<const View*> views;
  };

  // Everything the constructor does, for a fresh solver.
  void build(View& root);
  void rebuild();
  // Runs a change to the solver unless an earlier one failed; an internal
  // solver error marks the engine for rebuilding and is reported once.
  template <class Change>
  void guarded(Change&& change);
  void addRecords(View& view, std::size_t parent);
  Rect frameOf(const ViewRecord& record) const;
  static double alignedToPixels(double value, double scale);
  Rect alignedFrameOf(const ViewRecord& record, double scale) const;
  void addFramePins(ViewRecord& record);
  void refreshContent(ViewRecord& record);
  void addContent(ViewRecord& record, int slot, double metric, float priority);
  // Puts an installed constraint into the solver, or leaves it out.
  void place(Entry& entry, LayoutConstraint& constraint);
  // Tries again every constraint left out in a conflict; called whenever the
  // required system may have loosened, so the outcome does not depend on
  // whether the engine was built before or after the change.
  void retryLeftOut();
  layout::Expression attributeExpression(const ViewRecord& record, LayoutAttribute attribute) const;
  std::optional<layout::Constraint> makeConstraint(const LayoutConstraint& constraint) const;
  const ViewRecord* recordOf(const View* view) const;
  ViewRecord* recordOf(const View* view);

  // Adds to the solver; on a conflict prints the report and returns false.
  // `reported` says whether this source of constraints was reported already.
  bool tryAdd(const layout::Constraint& constraint, const std::function<Described()>& description,
              bool* reported);
  std::vector<Described> requiredConstraints() const;
  void report(const Described& failing) const;
  Described describe(const LayoutConstraint& constraint, const layout::Constraint& solved) const;
  Described describeContent(const ViewRecord& record, int slot,
                            const layout::Constraint& solved) const;

  static inline std::uint64_t enginesBuilt_ = 0;

  Purpose purpose_;
  layout::Solver solver_;
  std::vector<ViewRecord> records_;
  std::unordered_map<const View*, std::size_t> indexOf_;
  std::vector<Entry> entries_;
  std::vector<std::size_t> freeEntries_;
  std::vector<std::size_t> dirtyContent_;
  bool changed_ = true;
  bool mayHaveLeftOut_ = false;  // some constraint failed to go in since the last retry
  bool broken_ = false;          // an internal solver error: rebuild at the next solve
};

}  // namespace appkit
