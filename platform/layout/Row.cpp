#include "platform/layout/Row.h"

#include <algorithm>

namespace layout {

namespace {

constexpr auto cellBefore = [](const Row::Cell& cell, Symbol symbol) {
  return cell.first < symbol;
};

}  // namespace

std::vector<Row::Cell>::iterator Row::find(Symbol symbol) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, cellBefore);
  return it != cells_.end() && it->first == symbol ? it : cells_.end();
}

std::vector<Row::Cell>::const_iterator Row::find(Symbol symbol) const {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, cellBefore);
  return it != cells_.end() && it->first == symbol ? it : cells_.end();
}

double Row::coefficientFor(Symbol symbol) const {
  auto it = find(symbol);
  return it == cells_.end() ? 0.0 : it->second;
}

bool Row::allDummies() const {
  return std::all_of(cells_.begin(), cells_.end(),
                     [](const Cell& cell) { return cell.first.isDummy(); });
}

void Row::insert(Symbol symbol, double coefficient) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, cellBefore);
  if (it != cells_.end() && it->first == symbol) {
    it->second += coefficient;
    if (nearZero(it->second)) cells_.erase(it);
  } else if (!nearZero(coefficient)) {
    cells_.insert(it, {symbol, coefficient});
  }
}

void Row::insert(const Row& other, double coefficient) {
  constant_ += other.constant_ * coefficient;
  if (other.cells_.empty()) return;
  if (other.cells_.size() == 1) {
    insert(other.cells_.front().first, other.cells_.front().second * coefficient);
    return;
  }
  // A merge of the two sorted runs. The scratch buffer is swapped in so that
  // both vectors keep their capacity for the next merge.
  thread_local std::vector<Cell> merged;
  merged.clear();
  merged.reserve(cells_.size() + other.cells_.size());
  auto a = cells_.begin();
  auto b = other.cells_.begin();
  while (a != cells_.end() || b != other.cells_.end()) {
    if (b == other.cells_.end() || (a != cells_.end() && a->first < b->first)) {
      merged.push_back(*a++);
    } else if (a == cells_.end() || b->first < a->first) {
      const double value = b->second * coefficient;
      if (!nearZero(value)) merged.emplace_back(b->first, value);
      ++b;
    } else {
      const double value = a->second + b->second * coefficient;
      if (!nearZero(value)) merged.emplace_back(a->first, value);
      ++a;
      ++b;
    }
  }
  cells_.swap(merged);
}

void Row::remove(Symbol symbol) {
  auto it = find(symbol);
  if (it != cells_.end()) cells_.erase(it);
}

void Row::reverseSign() {
  constant_ = -constant_;
  for (Cell& cell : cells_) cell.second = -cell.second;
}

void Row::solveFor(Symbol symbol) {
  auto it = find(symbol);
  const double factor = -1.0 / it->second;
  cells_.erase(it);
  constant_ *= factor;
  for (Cell& cell : cells_) cell.second *= factor;
}

void Row::solveFor(Symbol lhs, Symbol rhs) {
  insert(lhs, -1.0);
  solveFor(rhs);
}

bool Row::substitute(Symbol symbol, const Row& row) {
  auto it = find(symbol);
  if (it == cells_.end()) return false;
  const double coefficient = it->second;
  cells_.erase(it);
  insert(row, coefficient);
  return true;
}

}  // namespace layout
