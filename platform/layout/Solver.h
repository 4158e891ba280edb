#pragma once

#include <memory>

#include "platform/layout/Constraint.h"
#include "platform/layout/Errors.h"
#include "platform/layout/Expression.h"
#include "platform/layout/Variable.h"

namespace layout {

class SolverImpl;

// An incremental Cassowary solver with lexicographic priorities: required
// constraints hold, and any one constraint of a priority outweighs all of
// lower priorities together. Variable values change only in updateVariables().
//
// A refused operation (any exception below) leaves the solver as it was.
class Solver {
 public:
  Solver();
  ~Solver();
  Solver(Solver&&) noexcept;
  Solver& operator=(Solver&&) noexcept;
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // Throws DuplicateConstraint when already added, UnsatisfiableConstraint
  // when a required constraint conflicts with the required ones present.
  void addConstraint(const Constraint& constraint);
  // Throws UnknownConstraint.
  void removeConstraint(const Constraint& constraint);
  bool hasConstraint(const Constraint& constraint) const;

  // Gives the constraint's expression the constant `newConstant`, in place:
  // the result is as if the constraint had been built with it. Throws
  // UnknownConstraint, std::invalid_argument for a constant that is not
  // finite, or UnsatisfiableConstraint (constant left as it was) when a
  // required constraint can no longer hold with the new constant.
  void setConstant(const Constraint& constraint, double newConstant);

  // An edit variable takes suggested values at an optional priority (below
  // kRequired); its suggestion is 0 until suggestValue() says otherwise.
  // Throws DuplicateEditVariable, RequiredEditVariable, or
  // std::invalid_argument for a priority outside 1...1000.
  void addEditVariable(const Variable& variable, double priority);
  // Throws UnknownEditVariable.
  void removeEditVariable(const Variable& variable);
  bool hasEditVariable(const Variable& variable) const;
  // Throws UnknownEditVariable, or std::invalid_argument for a value that is
  // not finite.
  void suggestValue(const Variable& variable, double value);

  // Writes the current solution into every variable the solver knows.
  void updateVariables();

  // Forgets all constraints and edit variables; variables keep their values.
  void reset();

 private:
  std::unique_ptr<SolverImpl> impl_;
};

}  // namespace layout
