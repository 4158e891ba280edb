#include "platform/layout/Tableau.h"

#include <cmath>
#include <limits>

#include "platform/layout/Errors.h"

namespace layout {

void Tableau::insertCurrent(Row& row, Symbol symbol, double coefficient) const {
  const Slot slot = rows_.slotOf(symbol);
  if (slot == RowTable::kNoSlot) {
    row.insert(symbol, coefficient);
  } else {
    rows_.insertCurrent(row, slot, coefficient);
  }
}

void Tableau::addRow(Row row, Symbol subject) {
  row.solveFor(subject);
  substitute(subject, row);
  rows_.add(subject, std::move(row));
}

bool Tableau::addRowForMarker(Row row, Symbol marker) {
  // The marker is new, so no other row and not the objective holds it: the
  // tableau stays optimal, and only the new row may be infeasible.
  row.solveFor(marker);
  const double value = row.constant();
  Symbol entering;
  bool mayFail = false;
  if (marker.isDummy()) {
    // A dummy must stand at zero, and must not stay basic where a pivot could
    // move it: bring in the symbol the dual ratio test picks, in the
    // direction that takes the dummy to zero (either, when it is there).
    if (!nearZero(value)) {
      entering = dualEnteringSymbol(row, value < 0.0 ? 1.0 : -1.0);
    } else {
      entering = dualEnteringSymbol(row, 1.0);
      if (!entering.valid()) entering = dualEnteringSymbol(row, -1.0);
    }
    // With no symbol to bring in, the row holds only dummies.
    if (!entering.valid() && !nearZero(value)) return false;
    mayFail = entering.valid() && pivotLeavesInfeasible(row, entering);
  } else {
    mayFail = value < 0.0 && !nearZero(value);
  }

  if (mayFail) openJournal();
  const Slot slot = rows_.add(marker, std::move(row));
  if (entering.valid()) {
    pivot(entering, slot);
  } else if (!marker.isDummy() && value < 0.0) {
    infeasible_.push_back(marker);
  }
  if (!mayFail) {
    if (!dualOptimize()) {
      throw InternalSolverError("layout::Solver::addConstraint: a row judged feasible was not");
    }
    return true;
  }
  if (dualOptimize()) {
    closeJournal();
    return true;
  }
  rollBack();
  return false;
}

bool Tableau::pivotLeavesInfeasible(const Row& row, Symbol entering) const {
  // The same arithmetic as the pivot's: solving for `entering` scales the
  // constant by -1 / coefficient, and each row then adds its coefficient times that.
  const double enteringValue = row.constant() * (-1.0 / row.coefficientFor(entering));
  for (const Slot slot : rows_.restrictedColumn(entering)) {
    const Row& other = rows_.rowAt(slot);
    const double constant = other.constant() + enteringValue * other.coefficientFor(entering);
    if (constant < 0.0 && !nearZero(constant)) return true;
  }
  return false;
}

void Tableau::removeMarker(Symbol marker) {
  if (const Slot slot = rows_.slotOf(marker); slot != RowTable::kNoSlot) {
    // No other row speaks of a basic symbol.
    rows_.remove(slot);
    return;
  }
  const Slot slot = markerLeavingRow(marker);
  if (slot == RowTable::kNoSlot) {
    throw InternalSolverError("layout::Solver::removeConstraint: no row holds the constraint");
  }
  const Symbol leaving = rows_.basicAt(slot);
  Row row = rows_.remove(slot);
  row.solveFor(leaving, marker);
  substitute(marker, row);
}

bool Tableau::shiftMarker(Symbol marker, double shift, bool mayFail) {
  shifted_.clear();
  infeasible_.clear();
  bool contradiction = false;
  auto move = [&](Slot slot, double delta) {
    const Symbol basic = rows_.basicAt(slot);
    shifted_.emplace_back(basic, rows_.rowAt(slot).constant());
    const double constant = rows_.addToConstant(slot, delta);
    if (basic.isDummy()) {
      // A dummy row holds only when its constant is zero.
      contradiction = contradiction || !nearZero(constant);
    } else if (!basic.isExternal() && constant < 0.0) {
      infeasible_.push_back(basic);
    }
  };
  // Every row that names the marker follows it; a basic marker's own row
  // moves the other way, and no other row names it.
  if (const Slot slot = rows_.slotOf(marker); slot != RowTable::kNoSlot) move(slot, -shift);
  for (const Slot slot : rows_.restrictedColumn(marker)) {
    move(slot, rows_.rowAt(slot).coefficientFor(marker) * shift);
  }
  for (const Slot slot : rows_.externalColumn(marker)) {
    move(slot, rows_.rowAt(slot).coefficientFor(marker) * shift);
  }

  if (mayFail) openJournal();
  if (!contradiction && dualOptimize()) {
    if (mayFail) closeJournal();
    return true;
  }
  if (!mayFail) {
    throw InternalSolverError("layout::Solver: changing an optional constraint left no solution");
  }
  rollBack();
  for (const auto& [basic, constant] : shifted_) rows_.setConstant(rows_.slotOf(basic), constant);
  infeasible_.clear();
  return false;
}

void Tableau::optimize() {
  for (;;) {
    const Symbol entering = objective_.enteringSymbol();
    if (!entering.valid()) break;
    const Slot leaving = leavingRow(entering);
    if (leaving == RowTable::kNoSlot) {
      throw InternalSolverError("layout::Solver: the objective is unbounded");
    }
    pivot(entering, leaving);
  }
  // Rows the primal simplex leaves "negative" are so only by rounding.
  infeasible_.clear();
}

void Tableau::recompute(const std::vector<Row>& equations,
                        const std::vector<std::pair<Symbol, double>>& errors) {
  rowOperations_ = 0;
  std::vector<char> basic(nextId_, 0);
  rows_.forEachRow([&](Symbol symbol, const Row&) { basic[symbol.id()] = 1; });
  RowTable fresh;
  fresh.coverIds(nextId_);
  std::vector<Symbol> negative;  // unused: feasibility is checked once every row is in
  for (const Row& equation : equations) {
    // The equation in the symbols that are not yet basic in the new rows.
    Row row(equation.constant());
    for (const auto& [symbol, coefficient] : equation.cells()) {
      if (const Slot slot = fresh.slotOf(symbol); slot != RowTable::kNoSlot) {
        fresh.insertCurrent(row, slot, coefficient);
      } else {
        row.insert(symbol, coefficient);
      }
    }
    // Solved for the basic symbol with the largest coefficient: the partial
    // pivoting that keeps an elimination from magnifying its roundings.
    Symbol subject;
    double largest = 0.0;
    for (const auto& [symbol, coefficient] : row.cells()) {
      if (basic[symbol.id()] && std::fabs(coefficient) > largest) {
        subject = symbol;
        largest = std::fabs(coefficient);
      }
    }
    if (!subject.valid()) return;  // a singular basis: keep the rows as they were
    row.solveFor(subject);
    fresh.substitute(subject, row, negative);
    fresh.add(subject, std::move(row));
  }

  rows_ = std::move(fresh);
  objective_.clearWeights();
  for (const auto& [error, priority] : errors) {
    if (const Slot slot = rows_.slotOf(error); slot != RowTable::kNoSlot) {
      objective_.insert(rows_.rowAt(slot), priority, 1.0);
    } else {
      objective_.insert(error, priority, 1.0);
    }
  }
  // The basis is the one that was feasible and optimal; only roundings can
  // have moved a row below zero or a weight past it.
  infeasible_.clear();
  rows_.forEachRow([&](Symbol symbol, const Row& row) {
    if (!symbol.isExternal() && row.constant() < 0.0) infeasible_.push_back(symbol);
  });
  if (!dualOptimize()) {
    throw InternalSolverError("layout::Solver: the rows derived afresh have no solution");
  }
  optimize();
}

void Tableau::renumberSymbols(const std::vector<Symbol*>& held) {
  std::vector<char> live(nextId_, 0);
  auto mark = [&](Symbol symbol) { live[symbol.id()] = 1; };
  for (const Symbol* symbol : held) mark(*symbol);
  rows_.forEachRow([&](Symbol basic, const Row& row) {
    mark(basic);
    for (const Row::Cell& cell : row.cells()) mark(cell.first);
  });
  objective_.forEachSymbol(mark);

  std::vector<std::uint64_t> ids(nextId_, 0);
  std::uint64_t next = 1;
  for (std::uint64_t id = 1; id < nextId_; ++id) {
    if (live[id]) ids[id] = next++;
  }
  for (Symbol* symbol : held) *symbol = Symbol(ids[symbol->id()], symbol->kind());
  rows_.renumber(ids, next);
  objective_.renumber(ids, next);
  nextId_ = next;
}

bool Tableau::dualOptimize() {
  for (;;) {
    // The lowest infeasible basic symbol goes first: a choice that depends on
    // the tableau alone, not on the order rows happen to be visited in.
    Slot leaving = RowTable::kNoSlot;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < infeasible_.size();) {
      const Slot slot = rows_.slotOf(infeasible_[i]);
      const double constant = slot == RowTable::kNoSlot ? 0.0 : rows_.rowAt(slot).constant();
      if (slot == RowTable::kNoSlot || nearZero(constant) || constant >= 0.0) {
        infeasible_[i] = infeasible_.back();
        infeasible_.pop_back();
        continue;
      }
      if (leaving == RowTable::kNoSlot || infeasible_[i] < infeasible_[chosen]) {
        leaving = slot;
        chosen = i;
      }
      ++i;
    }
    if (leaving == RowTable::kNoSlot) return true;
    infeasible_[chosen] = infeasible_.back();
    infeasible_.pop_back();
    const Symbol entering = dualEnteringSymbol(rows_.rowAt(leaving), 1.0);
    if (!entering.valid()) return false;
    pivot(entering, leaving);
  }
}

void Tableau::pivot(Symbol entering, Slot leaving) {
  ++rowOperations_;
  const Row& row = rows_.pivot(leaving, entering, infeasible_);
  objective_.substitute(entering, row);
}

void Tableau::substitute(Symbol symbol, const Row& row) {
  ++rowOperations_;
  rows_.substitute(symbol, row, infeasible_);
  objective_.substitute(symbol, row);
}

// The restricted row that limits the entering symbol soonest. Ties go to the
// lowest basic symbol, which with the lowest entering symbol keeps the simplex
// from cycling (Bland's rule).
auto Tableau::leavingRow(Symbol entering) const -> Slot {
  double bestRatio = std::numeric_limits<double>::max();
  Slot best = RowTable::kNoSlot;
  Symbol bestBasic;
  for (const Slot slot : rows_.restrictedColumn(entering)) {
    const Symbol basic = rows_.basicAt(slot);
    const Row& row = rows_.rowAt(slot);
    const double coefficient = row.coefficientFor(entering);
    if (coefficient >= 0.0) continue;
    const double ratio = -row.constant() / coefficient;
    if (ratio < bestRatio || (ratio == bestRatio && basic < bestBasic)) {
      bestRatio = ratio;
      best = slot;
      bestBasic = basic;
    }
  }
  return best;
}

// The row to pivot a marker into before its row is dropped: the row of a
// basic dummy first, which pins the marker where it is; then a restricted row
// where it has a negative coefficient keeps the others feasible best, then one
// where it is positive, and an external row last. Ties go to the lowest basic
// symbol, among external rows to the highest.
auto Tableau::markerLeavingRow(Symbol marker) const -> Slot {
  struct Best {
    double ratio = std::numeric_limits<double>::max();
    Slot slot = RowTable::kNoSlot;
    Symbol basic;
    void offer(double r, Slot s, Symbol b) {
      if (r < ratio || (r == ratio && b < basic)) {
        ratio = r;
        slot = s;
        basic = b;
      }
    }
  };
  Best negative, positive;
  Slot dummy = RowTable::kNoSlot;
  Symbol dummyBasic;
  for (const Slot slot : rows_.restrictedColumn(marker)) {
    const Symbol basic = rows_.basicAt(slot);
    const Row& row = rows_.rowAt(slot);
    const double coefficient = row.coefficientFor(marker);
    if (basic.isDummy()) {
      if (dummy == RowTable::kNoSlot || basic < dummyBasic) {
        dummy = slot;
        dummyBasic = basic;
      }
    } else if (coefficient < 0.0) {
      negative.offer(-row.constant() / coefficient, slot, basic);
    } else {
      positive.offer(row.constant() / coefficient, slot, basic);
    }
  }
  // A basic dummy stands for a required equality that repeats others: it has
  // to stay at zero, so no other row may let the marker move it.
  if (dummy != RowTable::kNoSlot) return dummy;
  if (negative.slot != RowTable::kNoSlot) return negative.slot;
  if (positive.slot != RowTable::kNoSlot) return positive.slot;
  // Else the row of an external variable that holds it.
  Slot external = RowTable::kNoSlot;
  Symbol externalBasic;
  for (const Slot slot : rows_.externalColumn(marker)) {
    const Symbol basic = rows_.basicAt(slot);
    if (external == RowTable::kNoSlot || externalBasic < basic) {
      external = slot;
      externalBasic = basic;
    }
  }
  return external;
}

// The nonbasic symbol to bring in for a row whose value must move: among
// those whose coefficient has the sign of `direction`, the one whose objective
// coefficients over its row coefficient are lexicographically smallest, so
// the objective stays optimal.
Symbol Tableau::dualEnteringSymbol(const Row& row, double direction) const {
  Symbol best;
  double bestCoefficient = 0.0;
  for (const auto& [symbol, coefficient] : row.cells()) {
    const double magnitude = coefficient * direction;
    if (magnitude <= 0.0 || symbol.isDummy()) continue;
    if (!best.valid() || objective_.ratioLess(symbol, magnitude, best, bestCoefficient)) {
      best = symbol;
      bestCoefficient = magnitude;
    }
  }
  return best;
}

void Tableau::openJournal() {
  rows_.openJournal();
  objective_.openJournal();
  journaledRowOperations_ = rowOperations_;
}

void Tableau::closeJournal() {
  rows_.closeJournal();
  objective_.closeJournal();
}

void Tableau::rollBack() {
  rows_.rollBack();
  objective_.rollBack();
  // Else a refused operation would move the next recompute, and with it the
  // roundings of every later answer.
  rowOperations_ = journaledRowOperations_;
  infeasible_.clear();
}

}  // namespace layout
