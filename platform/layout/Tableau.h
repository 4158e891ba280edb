#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/layout/Objective.h"
#include "platform/layout/Row.h"
#include "platform/layout/RowTable.h"
#include "platform/layout/Symbol.h"

namespace layout {

// The simplex tableau: one row per basic symbol, the objective, and the
// pivoting that keeps it feasible (dual simplex) and optimal (primal simplex).
//
// Between operations the objective is at its minimum, which is what lets the
// dual simplex take a new or moved row back to feasibility without losing it.
class Tableau {
 public:
  Symbol newSymbol(Symbol::Kind kind) {
    const Symbol symbol(nextId_++, kind);
    rows_.coverIds(nextId_);
    objective_.coverIds(nextId_);
    return symbol;
  }
  std::uint64_t nextId() const { return nextId_; }
  // Gives back ids taken by an add that failed, so the tableau is as before.
  void rewindIds(std::uint64_t nextId) { nextId_ = nextId; }

  Objective& objective() { return objective_; }
  // The row of a basic restricted symbol; none for any other symbol.
  const Row* restrictedRowFor(Symbol symbol) const {
    const RowTable::Slot slot = rows_.slotOf(symbol);
    return slot == RowTable::kNoSlot || symbol.isExternal() ? nullptr : &rows_.rowAt(slot);
  }
  // Adds `coefficient * symbol` to `row`, with a basic symbol replaced by its
  // row, so that a row in nonbasic symbols stays so.
  void insertCurrent(Row& row, Symbol symbol, double coefficient) const;
  double valueOf(Symbol symbol) const {
    const RowTable::Slot slot = rows_.slotOf(symbol);
    return slot == RowTable::kNoSlot ? 0.0 : rows_.valueAt(slot);
  }

  // Undo for an operation that may fail: from openJournal() on, rollBack()
  // puts the tableau back exactly as it was, until closeJournal().
  void openJournal();
  void closeJournal();
  void rollBack();

  // Adds `row == 0` with `subject` (which is in the row) as its basic symbol.
  void addRow(Row row, Symbol subject);

  // Adds `row == 0` for a required constraint whose row no symbol can take
  // at once: its `marker` (a dummy, or a slack with a positive coefficient)
  // becomes basic, and the dual simplex makes the row hold. When it cannot
  // hold this returns false and leaves the tableau exactly as it was.
  bool addRowForMarker(Row row, Symbol marker);

  // Removes the row that `marker` stands for: the marker is made basic if it is
  // not, and its row dropped. Throws InternalSolverError when no row holds it.
  void removeMarker(Symbol marker);

  // Applies `marker := marker + shift`, which is how a constraint's constant
  // moves, then restores feasibility. With `mayFail` (a required constraint)
  // a change that no solution can meet returns false and leaves the tableau
  // exactly as it was; otherwise such a change throws InternalSolverError.
  bool shiftMarker(Symbol marker, double shift, bool mayFail);

  // Minimises the objective with the primal simplex.
  void optimize();

  // Pivots and substitutions since the rows were last derived afresh.
  std::uint64_t rowOperations() const { return rowOperations_; }

  // Derives every row afresh from the constraints for the basis in use, and
  // the objective from the error symbols. Each of `equations` is one
  // constraint's `row == 0` in its own symbols (external, marker, error);
  // `errors` pairs each error symbol with its priority. Rows updated in
  // place keep every rounding, and cycles of adds and removes can multiply
  // it; this puts each row back within a rounding of the exact one. Should
  // the equations not give every basic symbol a row (a singular basis, which
  // exact arithmetic rules out), the rows are kept as they were.
  void recompute(const std::vector<Row>& equations,
                 const std::vector<std::pair<Symbol, double>>& errors);

  // Renumbers the symbols in use densely, keeping their order, so that ids
  // given out by adds and removes over a long life do not pile up. `held`
  // are the symbols the caller keeps; they are rewritten in place.
  void renumberSymbols(const std::vector<Symbol*>& held);

  void clear() { *this = Tableau(); }

 private:
  using Slot = RowTable::Slot;

  // Returns false when a row cannot be made feasible: the required
  // constraints have no solution.
  bool dualOptimize();
  void pivot(Symbol entering, Slot leaving);
  void substitute(Symbol symbol, const Row& row);
  Slot leavingRow(Symbol entering) const;
  Slot markerLeavingRow(Symbol marker) const;
  // `direction` +1 looks for a symbol that raises the row's value, -1 for one
  // that lowers it.
  Symbol dualEnteringSymbol(const Row& row, double direction) const;
  // Whether bringing `entering` into `row` (solved for a new basic symbol)
  // would leave some restricted row clearly negative: only then can the
  // dual simplex that follows fail, and only then is a journal needed.
  bool pivotLeavesInfeasible(const Row& row, Symbol entering) const;

  RowTable rows_;
  Objective objective_;
  std::vector<Symbol> infeasible_;
  std::uint64_t nextId_ = 1;
  std::uint64_t rowOperations_ = 0;
  std::uint64_t journaledRowOperations_ = 0;  // as they were when the journal opened

  // Constants changed by the last shift, for putting them back.
  std::vector<std::pair<Symbol, double>> shifted_;
};

}  // namespace layout
