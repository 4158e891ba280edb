#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/layout/Row.h"
#include "platform/layout/Symbol.h"

namespace layout {

// The quantity the simplex minimises: one row per priority level in use,
// compared lexicographically from the highest level down. Keeping the levels
// apart, instead of weighing them with large numbers, is what lets a single
// constraint outweigh any number of lower ones.
//
// The level rows are kept by symbol id: each symbol has a weight per level,
// highest first, and a weight of exactly zero is a level without that cell.
// So a substitution touches only the symbols of the row put in, and the
// symbols that could enter the basis are kept as weights change.
class Objective {
 public:
  // Makes room for the symbol ids below `ids`.
  void coverIds(std::uint64_t ids);

  // A level exists while some constraint of its priority uses it.
  void retainLevel(double priority);
  void releaseLevel(double priority);

  // Takes every weight out and keeps the levels, for building the weights afresh.
  void clearWeights();

  void insert(Symbol symbol, double priority, double coefficient);
  void insert(const Row& row, double priority, double coefficient);
  void substitute(Symbol symbol, const Row& row);

  // The symbol to bring into the basis: the lowest one that is no dummy and
  // whose first nonzero coefficient, from the highest level down, is negative.
  // Invalid when the objective is at its minimum.
  Symbol enteringSymbol();

  // Whether coefficients(a) / ca is lexicographically below coefficients(b) / cb,
  // for the dual simplex's ratio test; ca and cb are positive.
  bool ratioLess(Symbol a, double ca, Symbol b, double cb) const;

  // Calls visit(symbol) for every symbol with a weight.
  template <class Visit>
  void forEachSymbol(Visit visit) const {
    for (std::size_t id = 0; id < symbols_.size(); ++id) {
      if (symbols_[id].valid()) visit(symbols_[id]);
    }
  }
  // Gives every symbol the id `ids[old id]`; ids now end below `count`.
  void renumber(const std::vector<std::uint64_t>& ids, std::uint64_t count);

  // While a journal is open each symbol's weights are saved before their
  // first change; rollBack() puts them back and closes it.
  void openJournal();
  void closeJournal() { journaling_ = false; }
  void rollBack();

 private:
  struct Level {
    double priority;
    int users;
  };
  struct Saved {
    std::uint64_t id;
    Symbol symbol;  // as it was: invalid when it had no weight
  };

  std::size_t levelIndex(double priority) const;
  double* weightsOf(std::uint64_t id) { return weights_.data() + id * levels_.size(); }
  const double* weightsOf(std::uint64_t id) const { return weights_.data() + id * levels_.size(); }
  void save(std::uint64_t id) {
    if (savedIn_[id] != journal_) saveFirst(id);
  }
  void saveFirst(std::uint64_t id);
  // Adds `value` to one weight; a sum near zero is zero.
  void addWeight(Symbol symbol, std::size_t level, double value);
  // After a symbol's weights changed: whether it still has any, and could enter.
  void classify(Symbol symbol);
  // Re-lays the weights for a level inserted at `inserted` or one removed at
  // `removed`; the other index lies past the end.
  void relayout(std::size_t levelsBefore, std::size_t inserted, std::size_t removed);

  std::vector<Level> levels_;    // highest priority first
  std::vector<double> weights_;  // levels_.size() per symbol id
  std::vector<Symbol> symbols_;  // by id: the symbol while it has a weight
  // Symbols whose first nonzero weight is negative, no dummies; a symbol may
  // be listed twice or after it stopped qualifying, and is checked on use.
  std::vector<Symbol> candidates_;
  std::vector<char> isCandidate_;  // by id
  // The levels, and weights, of a symbol being substituted.
  std::vector<std::pair<std::size_t, double>> taking_;

  bool journaling_ = false;
  std::uint32_t journal_ = 0;
  std::vector<std::uint32_t> savedIn_;  // by id: the journal that last saved it
  std::vector<Saved> saved_;            // the first savedCount_ belong to the open journal;
  std::vector<double> savedWeights_;    // a weight per level for each of them
  std::size_t savedCount_ = 0;
};

}  // namespace layout
