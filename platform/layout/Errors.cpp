/*
 * Words the solver's exceptions: each message names the constraint or variable concerned, and the
 * exception keeps that object for whoever catches it.
 */
#include "platform/layout/Errors.h"

#include <sstream>

namespace layout {

namespace {

// A variable without a name shows as '(unnamed)' rather than as empty quotes.
std::string quoted(const Variable& variable) {
  return "'" + (variable.name().empty() ? std::string("(unnamed)") : variable.name()) + "'";
}

// A stream drops trailing zeros: 0.5 reads "0.5", where std::to_string would give "0.500000".
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// The base class is initialised before constraint_, so the message is built from the parameter
// before it is moved from. The other constructors rely on the same order.
UnsatisfiableConstraint::UnsatisfiableConstraint(Constraint constraint)
    : std::runtime_error("layout::Solver: the required constraint " + constraint.toString() +
                         " cannot hold together with the required constraints present"),
      constraint_(std::move(constraint)) {}

// The constraint's text shows the constant it holds at this moment, so the refused one is passed
// and named separately.
UnsatisfiableConstraint::UnsatisfiableConstraint(Constraint constraint, double refusedConstant)
    : std::runtime_error("layout::Solver::setConstant: the required constraint " +
                         constraint.toString() + " cannot take the constant " +
                         number(refusedConstant) +
                         " and still hold together with the required constraints present"),
      constraint_(std::move(constraint)) {}

DuplicateConstraint::DuplicateConstraint(Constraint constraint)
    : std::logic_error("layout::Solver::addConstraint: the constraint " + constraint.toString() +
                       " is already in the solver"),
      constraint_(std::move(constraint)) {}

// `operation` is a bare method name, as the class prefix is added here: "setConstant" gives
// "layout::Solver::setConstant: the constraint ...".
UnknownConstraint::UnknownConstraint(Constraint constraint, const std::string& operation)
    : std::logic_error("layout::Solver::" + operation + ": the constraint " +
                       constraint.toString() + " is not in the solver"),
      constraint_(std::move(constraint)) {}

DuplicateEditVariable::DuplicateEditVariable(Variable variable)
    : std::logic_error("layout::Solver::addEditVariable: " + quoted(variable) +
                       " is already an edit variable"),
      variable_(std::move(variable)) {}

UnknownEditVariable::UnknownEditVariable(Variable variable, const std::string& operation)
    : std::logic_error("layout::Solver::" + operation + ": " + quoted(variable) +
                       " is not an edit variable"),
      variable_(std::move(variable)) {}

// The 1000 in this text repeats kRequired by hand, so the two have to change together.
RequiredEditVariable::RequiredEditVariable(Variable variable)
    : std::logic_error("layout::Solver::addEditVariable: " + quoted(variable) +
                       " cannot be edited at the required priority; use one below 1000"),
      variable_(std::move(variable)) {}

}  // namespace layout
