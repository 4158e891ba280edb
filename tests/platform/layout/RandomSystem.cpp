/*
 * Builds random constraint systems from a seeded generator, loads them into a solver and measures
 * how far a set of values misses them. SystemGenerator::system() first draws an assignment and
 * then shapes the required constraints around it, so they can all hold together, while optional
 * constraints may conflict freely. The resulting plan refers to variables by index, and build()
 * turns those indexes into solver variables. Values read back after a solve go through violation()
 * and levelErrors(), which work on the plan alone and need no solver.
 */
#include "RandomSystem.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace layout::testing {

// Shuffles all the indexes and takes the first few, so no variable appears twice in one
// constraint. variableCount must be at least 1, or the range given to uniformInt() is empty.
std::vector<TermPlan> SystemGenerator::randomTerms(int variableCount, int maxTerms) {
  std::vector<int> chosen(variableCount);
  for (int i = 0; i < variableCount; ++i) chosen[i] = i;
  std::shuffle(chosen.begin(), chosen.end(), random_);
  const int count = uniformInt(1, std::min(maxTerms, variableCount));
  std::vector<TermPlan> terms;
  for (int k = 0; k < count; ++k) {
    double coefficient = coefficients_ == Coefficients::Generic ? uniform(0.5, 2.0) : 1.0;
    if (chance(0.5)) coefficient = -coefficient;
    terms.push_back({chosen[k], coefficient});
  }
  return terms;
}

// Leaves the plan's constant out: requiredConstraint() uses this sum to choose the constant, and
// violation() adds the constant itself.
static double evaluate(const std::vector<TermPlan>& terms, const std::vector<double>& values) {
  double sum = 0.0;
  for (const TermPlan& term : terms) sum += term.coefficient * values[term.variable];
  return sum;
}

// Reads assignment_, which must already hold a value for each of the variableCount variables;
// system() fills it before calling here.
ConstraintPlan SystemGenerator::requiredConstraint(int variableCount) {
  ConstraintPlan plan{randomTerms(variableCount, 3), 0.0, Relation::Equal, kRequired};
  const double atAssignment = evaluate(plan.terms, assignment_);
  const int kind = uniformInt(0, 2);
  // Inequalities are tight at the assignment now and then, slack otherwise.
  const double margin = chance(0.3) ? 0.0 : uniform(0.0, 30.0);
  // If the terms sum to 40 at the assignment, the constant becomes -40 and the equality holds
  // exactly. With a margin of 10, the >= case gets -30 (40 - 30 = 10) and the <= case gets -50 (40
  // - 50 = -10).
  if (kind == 0) {
    plan.constant = -atAssignment;
  } else if (kind == 1) {
    plan.relation = Relation::GreaterOrEqual;
    plan.constant = -atAssignment + margin;
  } else {
    plan.relation = Relation::LessOrEqual;
    plan.constant = -atAssignment - margin;
  }
  return plan;
}

ConstraintPlan SystemGenerator::optionalConstraint(int variableCount, double priority) {
  static constexpr Relation kRelations[] = {Relation::LessOrEqual, Relation::Equal,
                                            Relation::GreaterOrEqual};
  // Braced initializers are evaluated left to right, so the terms, the constant and the relation
  // are drawn in a fixed order and a seed keeps giving the same plan.
  return ConstraintPlan{randomTerms(variableCount, 3), uniform(-120.0, 120.0),
                        kRelations[uniformInt(0, 2)], priority};
}

SystemPlan SystemGenerator::system(int minVariables, int maxVariables,
                                   const std::vector<double>& optionalPriorities, int perLevel,
                                   double pinPriority) {
  SystemPlan plan;
  plan.variableCount = uniformInt(minVariables, maxVariables);
  assignment_.clear();
  for (int i = 0; i < plan.variableCount; ++i) assignment_.push_back(uniform(0.0, 100.0));

  const int required = uniformInt(1, plan.variableCount);
  for (int k = 0; k < required; ++k)
    plan.constraints.push_back(requiredConstraint(plan.variableCount));
  for (double priority : optionalPriorities) {
    const int count = uniformInt(0, perLevel);
    for (int k = 0; k < count; ++k) {
      plan.constraints.push_back(optionalConstraint(plan.variableCount, priority));
    }
  }
  // Even indexes are pinned by an edit and odd ones by the equality v - target == 0. With five
  // variables that makes three edits and two constraints.
  for (int i = 0; i < plan.variableCount; ++i) {
    const double target = uniform(0.0, 100.0);
    if (i % 2 == 0) {
      plan.edits.push_back({i, pinPriority, target});
    } else {
      plan.constraints.push_back(ConstraintPlan{{{i, 1.0}}, -target, Relation::Equal, pinPriority});
    }
  }
  // Mixes required, optional and pinning constraints, so the order of insertion does not follow
  // priority. Edits are a separate list and stay in index order.
  std::shuffle(plan.constraints.begin(), plan.constraints.end(), random_);
  return plan;
}

Constraint makeConstraint(const ConstraintPlan& plan, const std::vector<Variable>& variables) {
  Expression expression(plan.constant);
  for (const TermPlan& term : plan.terms) {
    expression.terms.emplace_back(variables[term.variable], term.coefficient);
  }
  return Constraint(expression, plan.relation, plan.priority);
}

BuiltSystem build(const SystemPlan& plan, Solver& solver) {
  BuiltSystem built;
  for (int i = 0; i < plan.variableCount; ++i) {
    // Appended rather than "v" + ...: GCC 12 at -O3 warns falsely (-Wrestrict)
    // about the concatenation.
    std::string name = "v";
    name += std::to_string(i);
    built.variables.emplace_back(name);
  }
  for (const ConstraintPlan& c : plan.constraints) {
    // Kept in plan order, so built.constraints[i] always belongs to plan.constraints[i].
    built.constraints.push_back(makeConstraint(c, built.variables));
    solver.addConstraint(built.constraints.back());
  }
  for (const EditPlan& edit : plan.edits) {
    solver.addEditVariable(built.variables[edit.variable], edit.priority);
    solver.suggestValue(built.variables[edit.variable], edit.value);
  }
  return built;
}

std::vector<double> valuesOf(const std::vector<Variable>& variables) {
  std::vector<double> values;
  for (const Variable& v : variables) values.push_back(v.value());
  return values;
}

std::vector<double> solveFresh(const SystemPlan& plan) {
  Solver solver;
  BuiltSystem built = build(plan, solver);
  // The variables are read only after this call, which writes the solution into them.
  solver.updateVariables();
  return valuesOf(built.variables);
}

// For a constant of -30 and terms summing to 40 the value is 10: <= is missed by 10, >= by 0 and
// == by 10.
double violation(const ConstraintPlan& plan, const std::vector<double>& values) {
  const double value = plan.constant + evaluate(plan.terms, values);
  switch (plan.relation) {
    case Relation::LessOrEqual:
      return std::max(0.0, value);
    case Relation::GreaterOrEqual:
      return std::max(0.0, -value);
    case Relation::Equal:
      return std::fabs(value);
  }
  return 0.0;
}

std::vector<double> levelErrors(const SystemPlan& plan, const std::vector<double>& values,
                                const std::vector<double>& priorities) {
  std::vector<double> errors(priorities.size(), 0.0);
  auto add = [&](double priority, double error) {
    // Priorities are compared exactly, so the list must hold the same doubles as the plan. Errors
    // at a priority that is not listed, such as the required one, are dropped.
    auto it = std::find(priorities.begin(), priorities.end(), priority);
    if (it != priorities.end()) errors[it - priorities.begin()] += error;
  };
  for (const ConstraintPlan& c : plan.constraints) add(c.priority, violation(c, values));
  for (const EditPlan& e : plan.edits) add(e.priority, std::fabs(values[e.variable] - e.value));
  return errors;
}

// Signs stay with the coefficients: constant -5 with v0 and -v2 as an equality at 250 reads "-5 +
// 1*v0 + -1*v2 == 0 @250".
std::string describe(const ConstraintPlan& plan) {
  std::ostringstream out;
  out << plan.constant;
  for (const TermPlan& t : plan.terms) out << " + " << t.coefficient << "*v" << t.variable;
  out << (plan.relation == Relation::Equal         ? " == 0"
          : plan.relation == Relation::LessOrEqual ? " <= 0"
                                                   : " >= 0");
  out << " @" << plan.priority;
  return out.str();
}

}  // namespace layout::testing
