#include "platform/layout/Objective.h"

#include <algorithm>

#include "platform/layout/Errors.h"

namespace layout {

Objective::Objective(Row row) {
  levels_.push_back(Level{0.0, 1, std::move(row)});
}

Objective::Level* Objective::find(double priority) {
  for (Level& level : levels_) {
    if (level.priority == priority) return &level;
  }
  return nullptr;
}

Row& Objective::rowFor(double priority) {
  Level* level = find(priority);
  if (!level) throw InternalSolverError("layout::Objective: no level for a priority in use");
  return level->row;
}

void Objective::retainLevel(double priority) {
  if (Level* level = find(priority)) {
    ++level->users;
    return;
  }
  auto it = std::find_if(levels_.begin(), levels_.end(),
                         [priority](const Level& level) { return level.priority < priority; });
  levels_.insert(it, Level{priority, 1, Row()});
}

void Objective::releaseLevel(double priority) {
  auto it = std::find_if(levels_.begin(), levels_.end(),
                         [priority](const Level& level) { return level.priority == priority; });
  if (it == levels_.end()) return;
  // With its last constraint gone a level's row is zero but for rounding.
  if (--it->users == 0) levels_.erase(it);
}

void Objective::insert(Symbol symbol, double priority, double coefficient) {
  rowFor(priority).insert(symbol, coefficient);
}

void Objective::insert(const Row& row, double priority, double coefficient) {
  rowFor(priority).insert(row, coefficient);
}

void Objective::substitute(Symbol symbol, const Row& row) {
  for (Level& level : levels_) level.row.substitute(symbol, row);
}

void Objective::remove(Symbol symbol) {
  for (Level& level : levels_) level.row.remove(symbol);
}

Symbol Objective::enteringSymbol() const {
  Symbol best;
  for (std::size_t k = 0; k < levels_.size(); ++k) {
    for (const Row::Cell& cell : levels_[k].row.cells()) {
      if (best.valid() && !(cell.first < best)) break;  // cells are sorted
      if (cell.second >= 0.0 || cell.first.isDummy()) continue;
      // Negative here counts only if every higher level is indifferent.
      bool decidedAbove = false;
      for (std::size_t j = 0; j < k && !decidedAbove; ++j) {
        decidedAbove = levels_[j].row.coefficientFor(cell.first) != 0.0;
      }
      if (!decidedAbove) {
        best = cell.first;
        break;
      }
    }
  }
  return best;
}

bool Objective::ratioLess(Symbol a, double ca, Symbol b, double cb) const {
  for (const Level& level : levels_) {
    const double ra = level.row.coefficientFor(a) / ca;
    const double rb = level.row.coefficientFor(b) / cb;
    if (nearZero(ra - rb)) continue;
    return ra < rb;
  }
  return false;
}

}  // namespace layout
