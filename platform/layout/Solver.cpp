/*
 * Forwards the solver's operations to a SolverImpl, which owns the tableau, so callers never
 * depend on its types. New constants and suggestions are first checked to be finite. Edits
 * re-solve at once, but variables receive results only through updateVariables().
 */
#include "platform/layout/Solver.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/layout/SolverImpl.h"

namespace layout {

Solver::Solver() : impl_(std::make_unique<SolverImpl>()) {}
// Defined here because unique_ptr needs the complete SolverImpl to delete it.
Solver::~Solver() = default;
// Leaves the source with a null impl_: it may then only be destroyed or assigned to.
Solver::Solver(Solver&&) noexcept = default;
Solver& Solver::operator=(Solver&&) noexcept = default;

void Solver::addConstraint(const Constraint& constraint) {
  impl_->addConstraint(constraint);
}

void Solver::removeConstraint(const Constraint& constraint) {
  impl_->removeConstraint(constraint);
}

bool Solver::hasConstraint(const Constraint& constraint) const {
  return impl_->hasConstraint(constraint);
}

namespace {

void requireFinite(double value, const char* operation) {
  if (!std::isfinite(value)) {
    throw std::invalid_argument(std::string("layout::Solver::") + operation + ": " +
                                std::to_string(value) + " is not a finite number");
  }
}

}  // namespace

void Solver::setConstant(const Constraint& constraint, double newConstant) {
  // A NaN would spread through the row constants, and comparisons with zero would not catch it.
  requireFinite(newConstant, "setConstant");
  if (!impl_->setConstant(constraint, newConstant)) {
    throw UnsatisfiableConstraint(constraint, newConstant);
  }
  // Comes last, so a refused constant never reaches the caller's constraint.
  constraint.setConstant(newConstant);
}

void Solver::addEditVariable(const Variable& variable, double priority) {
  impl_->addEditVariable(variable, priority);
}

void Solver::removeEditVariable(const Variable& variable) {
  impl_->removeEditVariable(variable);
}

bool Solver::hasEditVariable(const Variable& variable) const {
  return impl_->hasEditVariable(variable);
}

void Solver::suggestValue(const Variable& variable, double value) {
  requireFinite(value, "suggestValue");
  impl_->suggestValue(variable, value);
}

void Solver::updateVariables() {
  // Variables whose last constraint was removed are not visited and keep their old value.
  impl_->forEachValue([](const Variable& variable, double value) { variable.setValue(value); });
}

void Solver::reset() {
  impl_->reset();
}

}  // namespace layout
