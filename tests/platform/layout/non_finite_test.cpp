// A NaN or an infinity is refused where it would enter the solver: once in the
// tableau it would spread to every value and stay there.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "SolverScript.h"
#include "platform/layout/Solver.h"

namespace layout::testing {
namespace {

// Tries to bring a NaN and both infinities into a working solver through each of five entry
// points, and expects `std::invalid_argument` with nothing changed. Each attempt is a function run
// against a newly prepared solver, which is then read, changed and read again to show that its
// constraints and suggestion survived. A recorded script then checks the same over a longer
// sequence of operations.
struct NonFiniteCase {
  const char* where;
  // Tries to bring `bad` into the solver through `where`.
  std::function<void(Solver&, const Variable& x, const Constraint& pin, double bad)> attempt;
};

TEST(NonFinite, IsRefusedAndLeavesTheSolverAsItWas) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  // The edit priority case uses a new variable because x is already being edited, which is an
  // error of its own and would hide whether the priority was looked at.
  const std::vector<NonFiniteCase> cases = {
      {"a new constraint's constant", [](Solver& s, const Variable& x, const Constraint&,
                                         double bad) { s.addConstraint(x + bad <= 0.0); }},
      {"setConstant", [](Solver& s, const Variable&, const Constraint& pin,
                         double bad) { s.setConstant(pin, bad); }},
      {"a coefficient", [](Solver& s, const Variable& x, const Constraint&,
                           double bad) { s.addConstraint(x * bad >= 1.0); }},
      {"a suggested value",
       [](Solver& s, const Variable& x, const Constraint&, double bad) { s.suggestValue(x, bad); }},
      {"an edit variable's priority", [](Solver& s, const Variable&, const Constraint&,
                                         double bad) { s.addEditVariable(Variable("y"), bad); }},
  };
  for (const NonFiniteCase& c : cases) {
    for (const double bad : values) {
      SCOPED_TRACE(std::string(c.where) + " " + std::to_string(bad));
      // A new solver for each pair, so damage done by one bad value cannot show up under another's
      // name.
      Solver solver;
      const Variable x("x");
      const Constraint floor = x >= 5.0;
      // The pin at 500 beats the edit at 250, so x is 10 while the pin is there and 30 once it is
      // gone.
      const Constraint pin = (x == 10.0).withPriority(500);
      solver.addConstraint(floor);
      solver.addConstraint(pin);
      solver.addEditVariable(x, 250);
      solver.suggestValue(x, 30.0);

      EXPECT_THROW(c.attempt(solver, x, pin, bad), std::invalid_argument);
      solver.updateVariables();
      // Compared exactly: a NaN equals nothing, so it could not pass here.
      EXPECT_EQ(x.value(), 10.0);
      EXPECT_EQ(pin.expression().constant, -10.0);
      // And it goes on working.
      solver.setConstant(pin, -20.0);
      solver.updateVariables();
      EXPECT_EQ(x.value(), 20.0);
      solver.removeConstraint(pin);
      solver.updateVariables();
      // With the pin gone the edit decides, so 30 shows that the refused suggestion did not
      // replace the earlier one.
      EXPECT_EQ(x.value(), 30.0);
    }
  }
}

TEST(NonFinite, ScriptThatOncePoisonedTheSolver) {
  ScriptRun run;
  for (const ScriptStep& step : loadScript(scriptCase("F5_nan_poisons.script"))) {
    SCOPED_TRACE("line " + std::to_string(step.line));
    run.run(step);
    EXPECT_EQ(run.outcome(), run.expectedOutcome());
  }
  // The script's final values, so the solver must still give finite answers after its last step.
  EXPECT_EQ(run.values(), (std::vector<double>{20.0, 0.0}));
}

}  // namespace
}  // namespace layout::testing
