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
  void forEachValue(Visit visit) const {
    for (const auto& [variable, use] : variables_) {
      const Row* row = tableau_.rowFor(use.symbol);
      visit(variable, row ? row->constant() : 0.0);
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
  };
  struct Edit {
    Constraint constraint;
  };

  Row createRow(const Constraint& constraint, Tag& tag, std::vector<Variable>& created);
  static Symbol chooseSubject(const Row& row, const Tag& tag);
  void removeErrorEffects(Symbol error, double priority);
  void releaseVariables(const Constraint& constraint);

  Tableau tableau_;
  std::unordered_map<Constraint, Tag> constraints_;
  std::unordered_map<Variable, VariableUse> variables_;
  std::unordered_map<Variable, Edit> edits_;
};

}  // namespace layout
