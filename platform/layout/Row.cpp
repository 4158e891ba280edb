/*
 * Looks up cells by binary search, which relies on their staying sorted by symbol, and rewrites a
 * row in place when it is solved for one of its symbols.
 */
#include "platform/layout/Row.h"

#include <algorithm>

namespace layout {

std::vector<Row::Cell>& Row::scratch() {
  // One buffer per thread serves all rows, so its contents last only until the next merge.
  thread_local std::vector<Cell> merged;
  return merged;
}

std::vector<Row::Cell>::iterator Row::find(Symbol symbol) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, before);
  return it != cells_.end() && it->first == symbol ? it : cells_.end();
}

std::vector<Row::Cell>::const_iterator Row::find(Symbol symbol) const {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, before);
  return it != cells_.end() && it->first == symbol ? it : cells_.end();
}

double Row::coefficientFor(Symbol symbol) const {
  auto it = find(symbol);
  return it == cells_.end() ? 0.0 : it->second;
}

// Also true for a row without cells.
bool Row::allDummies() const {
  return std::all_of(cells_.begin(), cells_.end(),
                     [](const Cell& cell) { return cell.first.isDummy(); });
}

void Row::reverseSign() {
  constant_ = -constant_;
  for (Cell& cell : cells_) cell.second = -cell.second;
}

void Row::solveFor(Symbol symbol) {
  auto it = find(symbol);
  // Read before the erase invalidates the iterator. Solving 0 == 6 + 2x - 4y for x gives the
  // factor -0.5 and x == -3 + 2y.
  const double factor = -1.0 / it->second;
  cells_.erase(it);
  constant_ *= factor;
  for (Cell& cell : cells_) cell.second *= factor;
}

void Row::solveFor(Symbol lhs, Symbol rhs) {
  // Moving lhs to the other side gives 0 == row - lhs, the form the other overload expects: a == 4
  // + 2b becomes b == -2 + 0.5a.
  insert(lhs, -1.0);
  solveFor(rhs);
}

void Row::renumber(const std::vector<std::uint64_t>& ids) {
  for (Cell& cell : cells_) cell.first = Symbol(ids[cell.first.id()], cell.first.kind());
}

}  // namespace layout
