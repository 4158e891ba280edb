#pragma once

#include <stdexcept>
#include <string>

#include "platform/layout/Constraint.h"
#include "platform/layout/Variable.h"

namespace layout {

// A required constraint that cannot hold together with the required ones
// already in the solver. The solver is left exactly as it was before the call,
// so the caller can catch this and go on.
class UnsatisfiableConstraint : public std::runtime_error {
 public:
  explicit UnsatisfiableConstraint(Constraint constraint);
  // For a refused Solver::setConstant.
  UnsatisfiableConstraint(Constraint constraint, double refusedConstant);
  const Constraint& constraint() const { return constraint_; }

 private:
  Constraint constraint_;
};

// Misuse of the solver: programmer errors, each with a message saying what.
class DuplicateConstraint : public std::logic_error {
 public:
  explicit DuplicateConstraint(Constraint constraint);
  const Constraint& constraint() const { return constraint_; }

 private:
  Constraint constraint_;
};

class UnknownConstraint : public std::logic_error {
 public:
  UnknownConstraint(Constraint constraint, const std::string& operation);
  const Constraint& constraint() const { return constraint_; }

 private:
  Constraint constraint_;
};

class DuplicateEditVariable : public std::logic_error {
 public:
  explicit DuplicateEditVariable(Variable variable);
  const Variable& variable() const { return variable_; }

 private:
  Variable variable_;
};

class UnknownEditVariable : public std::logic_error {
 public:
  UnknownEditVariable(Variable variable, const std::string& operation);
  const Variable& variable() const { return variable_; }

 private:
  Variable variable_;
};

// Edit variables are always optional: a required suggestion could not give way.
class RequiredEditVariable : public std::logic_error {
 public:
  explicit RequiredEditVariable(Variable variable);
  const Variable& variable() const { return variable_; }

 private:
  Variable variable_;
};

// The tableau reached a state the algorithm rules out: a bug in the solver.
class InternalSolverError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace layout
