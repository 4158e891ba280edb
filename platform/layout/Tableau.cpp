#include "platform/layout/Tableau.h"

#include <algorithm>
#include <limits>

#include "platform/layout/Errors.h"

namespace layout {

namespace {

template <class Rows>
auto findRow(Rows& rows, Symbol basic) {
  auto it = std::lower_bound(rows.begin(), rows.end(), basic,
                             [](const auto& row, Symbol s) { return row.basic < s; });
  return it != rows.end() && it->basic == basic ? it : rows.end();
}

}  // namespace

auto Tableau::find(Symbol basic) -> std::vector<BasicRow>::iterator {
  return findRow(state_.rows, basic);
}

const Row* Tableau::rowFor(Symbol basic) const {
  auto it = findRow(state_.rows, basic);
  return it == state_.rows.end() ? nullptr : &it->row;
}

void Tableau::insert(Symbol basic, Row row) {
  auto& rows = state_.rows;
  auto it = std::lower_bound(rows.begin(), rows.end(), basic,
                             [](const BasicRow& r, Symbol s) { return r.basic < s; });
  rows.insert(it, BasicRow{basic, std::move(row)});
}

Row Tableau::take(std::vector<BasicRow>::iterator it) {
  Row row = std::move(it->row);
  state_.rows.erase(it);
  return row;
}

void Tableau::addRow(Row row, Symbol subject, bool fresh) {
  row.solveFor(subject);
  if (fresh) {
    // An error symbol made for this row already weighs in the objective.
    state_.objective.substitute(subject, row);
  } else {
    substitute(subject, row);
  }
  insert(subject, std::move(row));
}

bool Tableau::addRowWithArtificialVariable(const Row& row) {
  // Pivots below rewrite the whole tableau; a failed add must not leave that behind.
  State saved = state_;

  const Symbol art = newSymbol(Symbol::Kind::Slack);
  insert(art, row);
  artificial_ = std::make_unique<Objective>(row);
  optimize(*artificial_);
  const bool satisfiable = nearZero(artificial_->topRow().constant());
  artificial_.reset();
  if (!satisfiable) {
    state_ = std::move(saved);
    return false;
  }

  // A basic artificial variable stands at zero; pivot it out before dropping it.
  if (auto it = find(art); it != state_.rows.end()) {
    Row artRow = take(it);
    if (!artRow.cells().empty()) {
      // Only slack, error and dummy symbols can be left in it. A row of dummies
      // alone says the new constraint is implied; a dummy then stands basic at 0.
      const auto& cells = artRow.cells();
      auto entering = std::find_if(cells.begin(), cells.end(),
                                   [](const Row::Cell& c) { return c.first.isPivotable(); });
      const Symbol symbol = entering != cells.end() ? entering->first : cells.front().first;
      artRow.solveFor(art, symbol);
      substitute(symbol, artRow);
      insert(symbol, std::move(artRow));
    }
  }
  for (BasicRow& basicRow : state_.rows) basicRow.row.remove(art);
  state_.objective.remove(art);
  return true;
}

void Tableau::removeMarker(Symbol marker) {
  if (auto it = find(marker); it != state_.rows.end()) {
    state_.rows.erase(it);
    return;
  }
  auto it = markerLeavingRow(marker);
  if (it == state_.rows.end()) {
    throw InternalSolverError("layout::Solver::removeConstraint: no row holds the constraint");
  }
  const Symbol leaving = it->basic;
  Row row = take(it);
  row.solveFor(leaving, marker);
  substitute(marker, row);
}

bool Tableau::shiftMarker(Symbol marker, double shift, bool mayFail) {
  shifted_.clear();
  state_.infeasible.clear();
  bool contradiction = false;
  auto move = [&](BasicRow& basicRow, double delta) {
    shifted_.emplace_back(basicRow.basic, basicRow.row.constant());
    const double constant = basicRow.row.add(delta);
    if (basicRow.basic.isDummy()) {
      // A dummy row holds only when its constant is zero.
      contradiction = contradiction || !nearZero(constant);
    } else if (!basicRow.basic.isExternal() && constant < 0.0) {
      state_.infeasible.push_back(basicRow.basic);
    }
  };
  if (auto it = find(marker); it != state_.rows.end()) {
    move(*it, -shift);
  } else {
    for (BasicRow& basicRow : state_.rows) {
      const double coefficient = basicRow.row.coefficientFor(marker);
      if (coefficient != 0.0) move(basicRow, coefficient * shift);
    }
  }

  auto putConstantsBack = [&] {
    for (const auto& [basic, constant] : shifted_) find(basic)->row.setConstant(constant);
    state_.infeasible.clear();
  };
  std::optional<State> beforePivots;
  if (!contradiction && dualOptimize(mayFail ? &beforePivots : nullptr)) return true;
  if (!mayFail) {
    throw InternalSolverError("layout::Solver: changing an optional constraint left no solution");
  }
  if (beforePivots) state_ = std::move(*beforePivots);
  putConstantsBack();
  return false;
}

void Tableau::optimize() {
  optimize(state_.objective);
  // Rows the primal simplex leaves "negative" are so only by rounding.
  state_.infeasible.clear();
}

void Tableau::optimize(Objective& objective) {
  for (;;) {
    const Symbol entering = objective.enteringSymbol();
    if (!entering.valid()) return;
    auto leaving = leavingRow(entering);
    if (leaving == state_.rows.end()) {
      throw InternalSolverError("layout::Solver: the objective is unbounded");
    }
    pivot(entering, leaving);
  }
}

bool Tableau::dualOptimize(std::optional<State>* snapshot) {
  while (!state_.infeasible.empty()) {
    const Symbol leaving = state_.infeasible.back();
    state_.infeasible.pop_back();
    auto it = find(leaving);
    if (it == state_.rows.end() || nearZero(it->row.constant()) || it->row.constant() >= 0.0) {
      continue;
    }
    const Symbol entering = dualEnteringSymbol(it->row);
    if (!entering.valid()) return false;
    if (snapshot && !snapshot->has_value()) *snapshot = state_;
    pivot(entering, it);
  }
  return true;
}

void Tableau::pivot(Symbol entering, std::vector<BasicRow>::iterator leaving) {
  const Symbol leavingSymbol = leaving->basic;
  Row row = take(leaving);
  row.solveFor(leavingSymbol, entering);
  substitute(entering, row);
  insert(entering, std::move(row));
}

void Tableau::substitute(Symbol symbol, const Row& row) {
  for (BasicRow& basicRow : state_.rows) {
    if (basicRow.row.substitute(symbol, row) && !basicRow.basic.isExternal() &&
        basicRow.row.constant() < 0.0) {
      state_.infeasible.push_back(basicRow.basic);
    }
  }
  state_.objective.substitute(symbol, row);
  if (artificial_) artificial_->substitute(symbol, row);
}

// The restricted row that limits the entering symbol soonest. Ties go to the
// lowest basic symbol, which with the lowest entering symbol keeps the simplex
// from cycling (Bland's rule).
auto Tableau::leavingRow(Symbol entering) -> std::vector<BasicRow>::iterator {
  double bestRatio = std::numeric_limits<double>::max();
  auto best = state_.rows.end();
  for (auto it = state_.rows.begin(); it != state_.rows.end(); ++it) {
    if (it->basic.isExternal()) continue;
    const double coefficient = it->row.coefficientFor(entering);
    if (coefficient >= 0.0) continue;
    const double ratio = -it->row.constant() / coefficient;
    if (ratio < bestRatio) {
      bestRatio = ratio;
      best = it;
    }
  }
  return best;
}

// The row to pivot a marker into before its row is dropped: a restricted row
// where it has a negative coefficient keeps the others feasible best, then one
// where it is positive, and an external row last.
auto Tableau::markerLeavingRow(Symbol marker) -> std::vector<BasicRow>::iterator {
  const double none = std::numeric_limits<double>::max();
  double ratioNegative = none;
  double ratioPositive = none;
  auto end = state_.rows.end();
  auto negative = end;
  auto positive = end;
  auto external = end;
  for (auto it = state_.rows.begin(); it != end; ++it) {
    const double coefficient = it->row.coefficientFor(marker);
    if (coefficient == 0.0) continue;
    if (it->basic.isExternal()) {
      external = it;
    } else if (coefficient < 0.0) {
      const double ratio = -it->row.constant() / coefficient;
      if (ratio < ratioNegative) {
        ratioNegative = ratio;
        negative = it;
      }
    } else {
      const double ratio = it->row.constant() / coefficient;
      if (ratio < ratioPositive) {
        ratioPositive = ratio;
        positive = it;
      }
    }
  }
  if (negative != end) return negative;
  if (positive != end) return positive;
  return external;
}

// The nonbasic symbol to bring in for a row with a negative constant: among
// those with a positive coefficient, the one whose objective coefficients over
// its row coefficient are lexicographically smallest, so the objective stays
// optimal.
Symbol Tableau::dualEnteringSymbol(const Row& row) const {
  Symbol best;
  double bestCoefficient = 0.0;
  for (const auto& [symbol, coefficient] : row.cells()) {
    if (coefficient <= 0.0 || symbol.isDummy()) continue;
    if (!best.valid() || state_.objective.ratioLess(symbol, coefficient, best, bestCoefficient)) {
      best = symbol;
      bestCoefficient = coefficient;
    }
  }
  return best;
}

}  // namespace layout
