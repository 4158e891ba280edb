#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/layout/Objective.h"
#include "platform/layout/Row.h"
#include "platform/layout/Symbol.h"

namespace layout {

// The simplex tableau: one row per basic symbol, the objective, and the
// pivoting that keeps it feasible (dual simplex) and optimal (primal simplex).
class Tableau {
 public:
  Symbol newSymbol(Symbol::Kind kind) { return Symbol(state_.nextId++, kind); }
  std::uint64_t nextId() const { return state_.nextId; }
  // Gives back ids taken by an add that failed, so the tableau is as before.
  void rewindIds(std::uint64_t nextId) { state_.nextId = nextId; }

  Objective& objective() { return state_.objective; }
  const Row* rowFor(Symbol basic) const;

  // Adds `row == 0` with `subject` (which is in the row) as its basic symbol.
  // A `fresh` subject, made for this row, is in no other row to substitute.
  void addRow(Row row, Symbol subject, bool fresh);

  // Adds `row == 0` when no symbol of it can become basic at once, through an
  // artificial variable. When the row cannot be made to hold it returns false
  // and leaves the tableau exactly as it was.
  bool addRowWithArtificialVariable(const Row& row);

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

  void clear() { state_ = State(); }

 private:
  struct BasicRow {
    Symbol basic;
    Row row;
  };
  struct State {
    std::vector<BasicRow> rows;  // sorted by basic symbol
    Objective objective;
    std::vector<Symbol> infeasible;
    std::uint64_t nextId = 1;
  };

  std::vector<BasicRow>::iterator find(Symbol basic);
  void insert(Symbol basic, Row row);
  Row take(std::vector<BasicRow>::iterator it);

  void optimize(Objective& objective);
  // Returns false when a row cannot be made feasible: the required constraints
  // have no solution. A given `snapshot` receives the state before the first pivot.
  bool dualOptimize(std::optional<State>* snapshot);
  void pivot(Symbol entering, std::vector<BasicRow>::iterator leaving);
  void substitute(Symbol symbol, const Row& row);
  std::vector<BasicRow>::iterator leavingRow(Symbol entering);
  std::vector<BasicRow>::iterator markerLeavingRow(Symbol marker);
  Symbol dualEnteringSymbol(const Row& row) const;

  State state_;
  // Set only while an artificial variable is being driven out.
  std::unique_ptr<Objective> artificial_;
  // Constants changed by the last shift, for putting them back.
  std::vector<std::pair<Symbol, double>> shifted_;
};

}  // namespace layout
