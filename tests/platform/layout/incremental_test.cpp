// Random sequences of changes to a solver must leave it where a fresh solver
// given only the final system ends up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "RandomSystem.h"
#include "platform/layout/Solver.h"

namespace layout::testing {
namespace {

// Drives one long-lived solver through seeded random changes and compares its values, after each
// step, with those of a solver built from nothing. An accepted change goes to the solver and also
// to a plain-data plan, which is what `solveFresh` works from. The plan's constraints and the
// built ones are parallel lists: index i means the same constraint in both, and a refused change
// alters neither. Values can be compared one by one because the pins leave a single optimum.
constexpr double kPin = 10.0;
// None of these equals `kPin`: `removeConstraint` knows a pin by its priority alone, so an
// optional constraint at 10 would stay for good.
const std::vector<double> kLevels = {250.0, 500.0, 750.0, 999.0};

// Whether a fresh solver refuses the system.
bool freshRefuses(const SystemPlan& plan) {
  try {
    solveFresh(plan);
    return false;
  } catch (const UnsatisfiableConstraint&) {
    // Just this exception counts as a refusal; one of another type passes through and fails the
    // test.
    return true;
  }
}

class IncrementalRun {
 public:
  explicit IncrementalRun(unsigned seed) : generator_(seed, Coefficients::Generic) {
    plan_ = generator_.system(3, 10, {250.0, 750.0}, 3, kPin);
    built_ = build(plan_, solver_);
  }

  // One random change, applied to the solver and to the plan alike.
  void step() {
    // Four of the eight draws add a constraint and one takes one out, so the system tends to grow
    // during a run.
    switch (generator_.uniformInt(0, 7)) {
      case 0:
        addConstraint(generator_.requiredConstraint(plan_.variableCount));
        break;
      case 1: {
        // A required constraint with an arbitrary constant: it may conflict.
        ConstraintPlan c = generator_.requiredConstraint(plan_.variableCount);
        c.constant += generator_.uniform(-40.0, 40.0);
        addConstraint(c);
        break;
      }
      case 2:
      case 3: {
        const double level = kLevels[generator_.uniformInt(0, kLevels.size() - 1)];
        addConstraint(generator_.optionalConstraint(plan_.variableCount, level));
        break;
      }
      case 4:
        removeConstraint();
        break;
      case 5:
        setConstant();
        break;
      case 6:
        toggleEdit();
        break;
      default:
        suggest();
        break;
    }
  }

  void expectMatchesFreshSolve(int step) {
    // The variables hold the last published solution, so this must come before they are read.
    solver_.updateVariables();
    const std::vector<double> incremental = valuesOf(built_.variables);
    // Throws if the plan has no solution, so a conflicting constraint that the solver wrongly
    // accepted also fails the test here.
    const std::vector<double> fresh = solveFresh(plan_);
    for (std::size_t v = 0; v < fresh.size(); ++v) {
      // The tolerance is relative above 1 and absolute below: a value of 500 may be off by 5e-4,
      // one of 0.2 by 1e-6.
      EXPECT_NEAR(incremental[v], fresh[v], 1e-6 * std::max(1.0, std::fabs(fresh[v])))
          << "v" << v << " after step " << step << "; changes:\n"
          << log_.str();
    }
  }

 private:
  void addConstraint(const ConstraintPlan& c) {
    const Constraint constraint = makeConstraint(c, built_.variables);
    log_ << "add " << describe(c);
    try {
      solver_.addConstraint(constraint);
    } catch (const UnsatisfiableConstraint&) {
      log_ << " (refused)\n";
      // The refused constraint goes into a copy, so `plan_` still describes what the solver holds.
      SystemPlan with = plan_;
      with.constraints.push_back(c);
      EXPECT_TRUE(freshRefuses(with)) << "refused a satisfiable constraint:\n" << log_.str();
      EXPECT_FALSE(solver_.hasConstraint(constraint));
      return;
    }
    log_ << '\n';
    plan_.constraints.push_back(c);
    built_.constraints.push_back(constraint);
  }

  // Pins stay, so that every solution remains unique.
  void removeConstraint() {
    std::vector<std::size_t> removable;
    for (std::size_t i = 0; i < plan_.constraints.size(); ++i) {
      if (plan_.constraints[i].priority != kPin) removable.push_back(i);
    }
    if (removable.empty()) return;
    const std::size_t i = removable[generator_.uniformInt(0, removable.size() - 1)];
    log_ << "remove " << describe(plan_.constraints[i]) << '\n';
    // The solver call needs the built constraint, so it comes before both lists drop index i;
    // erasing from one alone would pair every later constraint with the wrong plan.
    solver_.removeConstraint(built_.constraints[i]);
    plan_.constraints.erase(plan_.constraints.begin() + i);
    built_.constraints.erase(built_.constraints.begin() + i);
  }

  void setConstant() {
    // Pins may be drawn too: a new constant moves a pin's target but leaves its priority, so the
    // optimum stays unique.
    const std::size_t i = generator_.uniformInt(0, plan_.constraints.size() - 1);
    const double constant = plan_.constraints[i].constant + generator_.uniform(-25.0, 25.0);
    log_ << "set constant of " << describe(plan_.constraints[i]) << " to " << constant;
    try {
      solver_.setConstant(built_.constraints[i], constant);
    } catch (const UnsatisfiableConstraint&) {
      log_ << " (refused)\n";
      SystemPlan with = plan_;
      with.constraints[i].constant = constant;
      EXPECT_TRUE(freshRefuses(with)) << "refused a satisfiable constant:\n" << log_.str();
      // The solver writes an accepted constant into the constraint it was given, so a refusal has
      // to leave the old one there.
      EXPECT_EQ(built_.constraints[i].expression().constant, plan_.constraints[i].constant);
      return;
    }
    log_ << '\n';
    plan_.constraints[i].constant = constant;
    EXPECT_EQ(built_.constraints[i].expression().constant, constant);
  }

  // Adds an edit variable at 100 or 600, or removes one that is not a pin.
  void toggleEdit() {
    const int v = generator_.uniformInt(0, plan_.variableCount - 1);
    auto it = std::find_if(plan_.edits.begin(), plan_.edits.end(),
                           [v](const EditPlan& e) { return e.variable == v; });
    if (it == plan_.edits.end()) {
      const EditPlan edit{v, generator_.chance(0.5) ? 100.0 : 600.0,
                          generator_.uniform(-20.0, 120.0)};
      log_ << "edit v" << v << " @" << edit.priority << " -> " << edit.value << '\n';
      solver_.addEditVariable(built_.variables[v], edit.priority);
      solver_.suggestValue(built_.variables[v], edit.value);
      plan_.edits.push_back(edit);
    } else if (it->priority != kPin) {
      log_ << "stop editing v" << v << '\n';
      solver_.removeEditVariable(built_.variables[v]);
      plan_.edits.erase(it);
    }
  }

  void suggest() {
    if (plan_.edits.empty()) return;
    // A reference, so that the new value lands in the plan as well as in the solver.
    EditPlan& edit = plan_.edits[generator_.uniformInt(0, plan_.edits.size() - 1)];
    edit.value = generator_.uniform(-20.0, 120.0);
    log_ << "suggest v" << edit.variable << " -> " << edit.value << '\n';
    solver_.suggestValue(built_.variables[edit.variable], edit.value);
  }

  SystemGenerator generator_;
  SystemPlan plan_;
  Solver solver_;
  BuiltSystem built_;
  std::ostringstream log_;
};

TEST(IncrementalSolve, RandomChangesMatchAFreshSolveOfTheResult) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    IncrementalRun run(seed);
    for (int step = 0; step < 60; ++step) {
      run.step();
      run.expectMatchesFreshSolve(step);
      // Stops at the first mismatch, since later steps would start from a solver already known to
      // be off and bury the change that caused it.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace layout::testing
