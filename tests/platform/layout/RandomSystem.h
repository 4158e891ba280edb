#pragma once

// Random constraint systems for the randomized solver tests, described as
// plain data so that the same system can be given to our solver, to a fresh
// one, or written out for kiwisolver.

#include <random>
#include <string>
#include <vector>

#include "platform/layout/Solver.h"

namespace layout::testing {

struct TermPlan {
  int variable;
  double coefficient;
};

// `constant + sum of terms  relation  0` at a priority.
struct ConstraintPlan {
  std::vector<TermPlan> terms;
  double constant;
  Relation relation;
  double priority;
};

struct EditPlan {
  int variable;
  double priority;
  double value;
};

struct SystemPlan {
  int variableCount = 0;
  std::vector<ConstraintPlan> constraints;
  std::vector<EditPlan> edits;
};

enum class Coefficients {
  // Real-valued coefficients: optimal solutions are unique (ties have measure zero).
  Generic,
  // +1 and -1 only, as in view layouts: optimal solutions may tie.
  Unit,
};

class SystemGenerator {
 public:
  SystemGenerator(unsigned seed, Coefficients coefficients)
      : random_(seed), coefficients_(coefficients) {}

  // A feasible system: required equalities and inequalities that hold for a
  // random assignment, optional constraints at `optionalPriorities` (at most
  // `perLevel` each), and every variable pinned at `pinPriority` (half of them
  // by edit variables), so that lower levels leave nothing open.
  SystemPlan system(int minVariables, int maxVariables,
                    const std::vector<double>& optionalPriorities, int perLevel,
                    double pinPriority);

  // A required constraint that holds for the system's assignment.
  ConstraintPlan requiredConstraint(int variableCount);
  // An optional constraint with an arbitrary constant.
  ConstraintPlan optionalConstraint(int variableCount, double priority);

  int uniformInt(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
  }
  double uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

  const std::vector<double>& assignment() const { return assignment_; }

 private:
  std::vector<TermPlan> randomTerms(int variableCount, int maxTerms);

  std::mt19937 random_;
  Coefficients coefficients_;
  std::vector<double> assignment_;
};

struct BuiltSystem {
  std::vector<Variable> variables;
  std::vector<Constraint> constraints;  // in the order of the plan
};

Constraint makeConstraint(const ConstraintPlan& plan, const std::vector<Variable>& variables);

// Adds everything to `solver` (constraints first, then edits and their
// suggestions). Throws what the solver throws.
BuiltSystem build(const SystemPlan& plan, Solver& solver);

// Solves the system with a fresh solver and returns the values.
std::vector<double> solveFresh(const SystemPlan& plan);

std::vector<double> valuesOf(const std::vector<Variable>& variables);

// How far the values miss the constraint (0 when it holds).
double violation(const ConstraintPlan& plan, const std::vector<double>& values);

// The summed violation at each of `priorities` (edits included), in that order.
std::vector<double> levelErrors(const SystemPlan& plan, const std::vector<double>& values,
                                const std::vector<double>& priorities);

std::string describe(const ConstraintPlan& plan);

}  // namespace layout::testing
