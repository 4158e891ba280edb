#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/layout/Constraint.h"
#include "platform/layout/Row.h"
#include "platform/layout/Symbol.h"
#include "platform/layout/Tableau.h"
#include "platform/layout/Variable.h"

namespace layout {

// The state behind Solver: which constraints, variables and edit variables
// the tableau holds, and how each constraint becomes a row.
class SolverImpl {
 public:
  void addConstraint(const Constraint& constraint);
  void removeConstraint(const Constraint& constraint);
  bool hasConstraint(const Constraint& constraint) const {
    return constraints_.contains(constraint);
  }
  // Returns false, changing nothing, when a required constraint cannot take
  // the new constant.
  bool setConstant(const Constraint& constraint, double newConstant);

  void addEditVariable(const Variable& variable, double priority);
  void removeEditVariable(const Variable& variable);
  bool hasEditVariable(const Variable& variable) const { return edits_.contains(variable); }
  void suggestValue(const Variable& variable, double value);

  // The solution's value of every variable in use, in no particular order.
  template <class Visit>
  void forEachValue(Visit visit) {
    for (const VariableEntry* entry : inUse_) {
      visit(entry->first, tableau_.valueOf(entry->second.symbol));
    }
  }

  void reset();

 private:
  // The columns a constraint brought: `marker` tells its row apart (slack,
  // dummy or positive error); `other` is its second error symbol, if any.
  struct Tag {
    Symbol marker;
    Symbol other;
    double constant;  // the constant the tableau was given
  };
  struct VariableUse {
    Symbol symbol;
    int constraints;
    std::size_t index;  // in inUse_
  };
  using VariableEntry = std::pair<const Variable, VariableUse>;
  struct Edit {
    Constraint constraint;
  };

  Row createRow(const Constraint& constraint, Tag& tag, std::vector<Variable>& created);
  // Adds the cells of the constraint's own marker and error symbols.
  static void insertOwnSymbols(Row& row, const Constraint& constraint, const Tag& tag);
  // The constraint's `row == 0` in its variables' symbols and its own.
  Row equationOf(const Constraint& constraint, const Tag& tag) const;
  // The error symbols the objective weighs for an optional constraint.
  template <class Visit>
  static void forEachError(const Constraint& constraint, const Tag& tag, Visit visit) {
    if (constraint.isRequired()) return;
    if (tag.marker.kind() == Symbol::Kind::Error) visit(tag.marker);
    if (tag.other.valid()) visit(tag.other);
  }
  // Derives the tableau afresh once enough row operations have rounded it.
  void recomputeIfDue();
  static Symbol chooseSubject(const Row& row, const Tag& tag);
  void removeErrorEffects(Symbol error, double priority);
  void releaseVariables(const Constraint& constraint);
  void forgetVariable(std::unordered_map<Variable, VariableUse>::iterator it);
  void renumberIfSparse();

  static constexpr std::uint64_t kRenumberSlack = 64;
  static constexpr std::uint64_t kRecomputeAfter = 500;

  Tableau tableau_;
  std::uint64_t renumberAt_ = kRenumberSlack;  // the next id that asks for renumbering
  std::unordered_map<Constraint, Tag> constraints_;
  std::unordered_map<Variable, VariableUse> variables_;
  // The same entries in a vector, which reading every value walks faster.
  std::vector<VariableEntry*> inUse_;
  std::unordered_map<Variable, Edit> edits_;
};

}  // namespace layout
