#pragma once

#include <cmath>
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
  void insert(Symbol symbol, double coefficient = 1.0);
  // Adds `coefficient * other`, constant included.
  void insert(const Row& other, double coefficient = 1.0);
  void remove(Symbol symbol);
  void reverseSign();

  // Treats the row as `0 == row` and rewrites it as `symbol == row'`, removing
  // the symbol's cell. The symbol must be in the row.
  void solveFor(Symbol symbol);
  // Treats the row as `lhs == row` and rewrites it as `rhs == row'`.
  void solveFor(Symbol lhs, Symbol rhs);

  // Replaces `symbol` by the expression `row`; returns whether it was present.
  bool substitute(Symbol symbol, const Row& row);

  friend bool operator==(const Row&, const Row&) = default;

 private:
  std::vector<Cell>::iterator find(Symbol symbol);
  std::vector<Cell>::const_iterator find(Symbol symbol) const;

  std::vector<Cell> cells_;
  double constant_ = 0.0;
};

}  // namespace layout
