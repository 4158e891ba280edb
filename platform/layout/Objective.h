#pragma once

#include <cstddef>
#include <vector>

#include "platform/layout/Row.h"
#include "platform/layout/Symbol.h"

namespace layout {

// The quantity the simplex minimises: one row per priority level in use,
// compared lexicographically from the highest level down. Keeping the levels
// apart, instead of weighing them with large numbers, is what lets a single
// constraint outweigh any number of lower ones.
class Objective {
 public:
  Objective() = default;
  // A one-level objective, as the artificial phase of an add uses.
  explicit Objective(Row row);

  // A level exists while some constraint of its priority uses it.
  void retainLevel(double priority);
  void releaseLevel(double priority);
  std::size_t levelCount() const { return levels_.size(); }
  // The highest level's row.
  const Row& topRow() const { return levels_.front().row; }

  void insert(Symbol symbol, double priority, double coefficient);
  void insert(const Row& row, double priority, double coefficient);
  void substitute(Symbol symbol, const Row& row);
  void remove(Symbol symbol);

  // The symbol to bring into the basis: the lowest one that is no dummy and
  // whose first nonzero coefficient, from the highest level down, is negative.
  // Invalid when the objective is at its minimum.
  Symbol enteringSymbol() const;

  // Whether coefficients(a) / ca is lexicographically below coefficients(b) / cb,
  // for the dual simplex's ratio test; ca and cb are positive.
  bool ratioLess(Symbol a, double ca, Symbol b, double cb) const;

 private:
  struct Level {
    double priority;
    int users;
    Row row;
  };

  Level* find(double priority);
  Row& rowFor(double priority);

  std::vector<Level> levels_;  // highest priority first
};

}  // namespace layout
