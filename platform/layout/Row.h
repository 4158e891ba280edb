#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/layout/Symbol.h"

namespace layout {

// Coefficients and constants closer to zero than this are zero.
inline constexpr double kEpsilon = 1.0e-8;
inline bool nearZero(double value) {
  return std::fabs(value) < kEpsilon;
}

// One linear row, `constant + sum of coefficient * symbol`, with the cells
// sorted by symbol. In the tableau a row gives the value of its basic symbol;
// while a constraint is being added it stands for `row == 0`.
class Row {
 public:
  using Cell = std::pair<Symbol, double>;

  Row() = default;
  explicit Row(double constant) : constant_(constant) {}

  const std::vector<Cell>& cells() const { return cells_; }
  double constant() const { return constant_; }
  // Adds to the constant and returns the new constant.
  double add(double value) { return constant_ += value; }
  void setConstant(double constant) { constant_ = constant; }

  double coefficientFor(Symbol symbol) const;
  bool allDummies() const;

  // Adds `coefficient * symbol`; a cell that sums to near zero goes away.
  void insert(Symbol symbol, double coefficient = 1.0) {
    insert(symbol, coefficient, ignore, ignore);
  }
  template <class Added, class Removed>
  void insert(Symbol symbol, double coefficient, Added&& added, Removed&& removed);
  // Adds `coefficient * other`, constant included.
  void insert(const Row& other, double coefficient = 1.0) {
    merge(other, coefficient, ignore, ignore);
  }
  void reverseSign();

  // Treats the row as `0 == row` and rewrites it as `symbol == row'`, removing
  // the symbol's cell. The symbol must be in the row.
  void solveFor(Symbol symbol);
  // Treats the row as `lhs == row` and rewrites it as `rhs == row'`.
  void solveFor(Symbol lhs, Symbol rhs);

  // Replaces `symbol` by the expression `row`; returns whether it was present.
  bool substitute(Symbol symbol, const Row& row) { return substitute(symbol, row, ignore, ignore); }
  // The same, telling `added(s)` and `removed(s)` of every other symbol that
  // gains or loses its cell, so that an index of the rows can follow.
  template <class Added, class Removed>
  bool substitute(Symbol symbol, const Row& row, Added&& added, Removed&& removed);

  // Gives every symbol the id `ids[old id]`; the new ids must keep the order.
  void renumber(const std::vector<std::uint64_t>& ids);

  friend bool operator==(const Row&, const Row&) = default;

 private:
  static constexpr auto ignore = [](Symbol) {};
  static bool before(const Cell& cell, Symbol symbol) { return cell.first < symbol; }

  std::vector<Cell>::iterator find(Symbol symbol);
  std::vector<Cell>::const_iterator find(Symbol symbol) const;

  // cells += coefficient * other.cells, constant likewise.
  template <class Added, class Removed>
  void merge(const Row& other, double coefficient, Added&& added, Removed&& removed);
  // Up to this many cells in `other`, a merge edits the cells where they are
  // instead of building a new vector: objective rows are long, pivot rows short.
  static constexpr std::size_t kInPlaceCells = 8;
  template <class Added, class Removed>
  void mergeInPlace(const Row& other, double coefficient, Added&& added, Removed&& removed);
  // The buffer merges build into; swapped with the result so both keep capacity.
  static std::vector<Cell>& scratch();

  std::vector<Cell> cells_;
  double constant_ = 0.0;
};

template <class Added, class Removed>
void Row::insert(Symbol symbol, double coefficient, Added&& added, Removed&& removed) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), symbol, before);
  if (it != cells_.end() && it->first == symbol) {
    it->second += coefficient;
    if (nearZero(it->second)) {
      cells_.erase(it);
      removed(symbol);
    }
  } else if (!nearZero(coefficient)) {
    cells_.insert(it, {symbol, coefficient});
    added(symbol);
  }
}

template <class Added, class Removed>
bool Row::substitute(Symbol symbol, const Row& row, Added&& added, Removed&& removed) {
  auto it = find(symbol);
  if (it == cells_.end()) return false;
  const double coefficient = it->second;
  cells_.erase(it);
  merge(row, coefficient, added, removed);
  return true;
}

template <class Added, class Removed>
void Row::merge(const Row& other, double coefficient, Added&& added, Removed&& removed) {
  constant_ += other.constant_ * coefficient;
  if (other.cells_.size() <= kInPlaceCells) {
    mergeInPlace(other, coefficient, added, removed);
    return;
  }
  std::vector<Cell>& merged = scratch();
  merged.clear();
  merged.reserve(cells_.size() + other.cells_.size());
  auto a = cells_.begin();
  auto b = other.cells_.begin();
  while (a != cells_.end() || b != other.cells_.end()) {
    if (b == other.cells_.end() || (a != cells_.end() && a->first < b->first)) {
      merged.push_back(*a++);
    } else if (a == cells_.end() || b->first < a->first) {
      const double value = b->second * coefficient;
      if (!nearZero(value)) {
        merged.emplace_back(b->first, value);
        added(b->first);
      }
      ++b;
    } else {
      const double value = a->second + b->second * coefficient;
      if (!nearZero(value)) {
        merged.emplace_back(a->first, value);
      } else {
        removed(a->first);
      }
      ++a;
      ++b;
    }
  }
  cells_.swap(merged);
}

// The same cells and the same arithmetic as the merge above, edited in place.
template <class Added, class Removed>
void Row::mergeInPlace(const Row& other, double coefficient, Added&& added, Removed&& removed) {
  auto it = cells_.begin();
  for (const auto& [symbol, value] : other.cells_) {
    it = std::lower_bound(it, cells_.end(), symbol, before);
    if (it != cells_.end() && it->first == symbol) {
      it->second += value * coefficient;
      if (nearZero(it->second)) {
        it = cells_.erase(it);
        removed(symbol);
      } else {
        ++it;
      }
    } else if (const double product = value * coefficient; !nearZero(product)) {
      it = cells_.insert(it, {symbol, product}) + 1;
      added(symbol);
    }
  }
}

}  // namespace layout
