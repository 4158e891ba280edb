// Small systems whose answers are known by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/layout/Solver.h"

namespace layout {
namespace {

// Pins down the solver's behaviour on systems small enough to work out on paper: required
// constraints, strict priority order, edits, changed constants, removal, reset and misuse. A test
// builds constraints, adds them, calls `updateVariables` and then reads the variables, which do
// not show a change before that call. Several tests go on with the same solver after a change or a
// refusal, so they also check that no trace of the earlier state is left.
constexpr double kTolerance = 1e-9;

TEST(Solver, SolvesRequiredEqualities) {
  Variable x("x"), y("y");
  Solver solver;
  solver.addConstraint(x + y == 10.0);
  solver.addConstraint(x - y == 2.0);
  solver.updateVariables();
  // Adding the two equations gives 2x = 12, so x = 6 and y = 10 - 6 = 4.
  EXPECT_NEAR(x.value(), 6.0, kTolerance);
  EXPECT_NEAR(y.value(), 4.0, kTolerance);
}

TEST(Solver, OptionalConstraintsGiveWayToRequiredInequalities) {
  Variable left("left"), right("right");
  Solver solver;
  solver.addConstraint(left >= 0.0);
  solver.addConstraint(right <= 100.0);
  solver.addConstraint(right - left >= 30.0);
  solver.addConstraint(Constraint(left - 90.0, Relation::Equal, 750));
  solver.addConstraint(Constraint(right - 10.0, Relation::Equal, 250));
  solver.updateVariables();
  // The 750 pull on `left` wins as far as the required room allows.
  EXPECT_NEAR(left.value(), 70.0, kTolerance);
  // With left at 70 the gap of 30 needs right >= 100 while its bound allows no more than 100, so
  // the pull to 10 has no room at all.
  EXPECT_NEAR(right.value(), 100.0, kTolerance);
}

// Numeric weights would let four 250 constraints (4 * 250 > 750) drag x down
// to 30; by priority the single 750 inequality must hold in full.
TEST(Solver, OneHigherPriorityOutweighsAnyNumberOfLowerOnes) {
  Variable x("x");
  Solver solver;
  solver.addConstraint(Constraint(x - 100.0, Relation::GreaterOrEqual, 750));
  for (double ceiling : {0.0, 10.0, 20.0, 30.0}) {
    solver.addConstraint(Constraint(x - ceiling, Relation::LessOrEqual, 250));
  }
  solver.updateVariables();
  // Holding x at 100 costs 100 + 90 + 80 + 70 = 340 at level 250, and none of it may be traded
  // against the level above.
  EXPECT_NEAR(x.value(), 100.0, kTolerance);
}

TEST(Solver, ConstraintsOfOnePriorityAddUp) {
  Variable x("x");
  Solver solver;
  solver.addConstraint(Constraint(x - 10.0, Relation::Equal, 500));
  solver.addConstraint(Constraint(x - 20.0, Relation::Equal, 500));
  solver.addConstraint(Constraint(x - 20.0, Relation::GreaterOrEqual, 500));
  solver.updateVariables();
  // The summed violation is 10 + 0 + 0 = 10 at x = 20, 5 + 5 + 5 = 15 at 15 and 0 + 10 + 10 = 20
  // at 10. Without the inequality every x from 10 to 20 would cost 10, and the answer would not be
  // unique.
  EXPECT_NEAR(x.value(), 20.0, kTolerance);
}

TEST(Solver, NinetyNineGivesWayToRequiredAndReturnsWhenItGoes) {
  Variable button("button"), holder("holder");
  Solver solver;
  solver.addConstraint(holder == 136.0);
  // One step below required: treated as required, it would make adding `centred` below throw.
  solver.addConstraint(Constraint(button - holder, Relation::Equal, 999));
  solver.updateVariables();
  EXPECT_NEAR(button.value(), 136.0, kTolerance);

  const Constraint centred = button == 110.0;
  solver.addConstraint(centred);
  solver.updateVariables();
  EXPECT_NEAR(button.value(), 110.0, kTolerance);
  EXPECT_NEAR(holder.value(), 136.0, kTolerance);

  solver.removeConstraint(centred);
  solver.updateVariables();
  // The 999 constraint was violated by 26 but never left the solver, so it takes hold again
  // without being added anew.
  EXPECT_NEAR(button.value(), 136.0, kTolerance);
}

TEST(Solver, EditVariablesFollowSuggestionsWithinRequiredBounds) {
  Variable x("x"), y("y");
  Solver solver;
  solver.addConstraint(x <= 50.0);
  solver.addConstraint(y == 2.0 * x);
  solver.addEditVariable(x, 500);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 0.0, kTolerance) << "an edit suggests 0 until told otherwise";

  struct Case {
    double suggestion;
    double x;
  };
  // The cases run on one solver, each from where the last one ended. 80 is cut to the bound of 50,
  // -5 shows that variables may go negative, and 50 lands exactly on the bound.
  for (const Case& c : {Case{20.0, 20.0}, Case{80.0, 50.0}, Case{-5.0, -5.0}, Case{50.0, 50.0}}) {
    solver.suggestValue(x, c.suggestion);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), c.x, kTolerance) << "suggested " << c.suggestion;
    EXPECT_NEAR(y.value(), 2.0 * c.x, kTolerance) << "suggested " << c.suggestion;
  }

  solver.removeEditVariable(x);
  EXPECT_FALSE(solver.hasEditVariable(x));
}

TEST(Solver, StrongerEditWinsOverWeakerOne) {
  Variable a("a"), b("b");
  Solver solver;
  solver.addConstraint(a - b == 0.0);
  solver.addEditVariable(a, 250);
  solver.addEditVariable(b, 750);
  solver.suggestValue(a, 10.0);
  solver.suggestValue(b, 40.0);
  solver.updateVariables();
  // Equal variables cannot meet both suggestions. A weighted mean would give (250 * 10 + 750 * 40)
  // / 1000 = 32.5; strict priorities give the stronger edit its full 40.
  EXPECT_NEAR(a.value(), 40.0, kTolerance);
}

TEST(Solver, SetConstantActsAsIfBuiltWithTheNewConstant) {
  Variable label("label"), holder("holder");
  Solver solver;
  // The constant belongs to the form label - holder + constant == 0, so its sign is the opposite
  // of the offset: -25 puts label 25 above holder.
  const Constraint position = label == holder + 0.0;
  solver.addConstraint(holder == 136.0);
  solver.addConstraint(position);
  solver.addConstraint(Constraint(label - 100.0, Relation::LessOrEqual, 250));

  solver.setConstant(position, -25.0);  // label == holder + 25
  EXPECT_EQ(position.expression().constant, -25.0);
  solver.updateVariables();
  // 136 + 25 = 161, which overshoots the optional ceiling of 100 by 61; the required equality
  // still wins.
  EXPECT_NEAR(label.value(), 161.0, kTolerance);

  solver.setConstant(position, 0.0);
  solver.updateVariables();
  EXPECT_NEAR(label.value(), 136.0, kTolerance);
}

TEST(Solver, SetConstantOnInequalitiesMovesTheBound) {
  Variable x("x");
  Solver solver;
  const Constraint floor = x >= 10.0;    // x - 10 >= 0
  const Constraint ceiling = x <= 40.0;  // x - 40 <= 0
  solver.addConstraint(floor);
  solver.addConstraint(ceiling);
  solver.addConstraint(Constraint(x - 25.0, Relation::Equal, 250));

  solver.setConstant(floor, -30.0);  // x >= 30
  solver.updateVariables();
  // The allowed range is now 30 to 40, so the pull to 25 stops at the nearer end.
  EXPECT_NEAR(x.value(), 30.0, kTolerance);

  // x <= 28 cannot hold together with x >= 30.
  EXPECT_THROW(solver.setConstant(ceiling, -28.0), UnsatisfiableConstraint);
  EXPECT_EQ(ceiling.expression().constant, -40.0) << "a refused constant is not kept";
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 30.0, kTolerance);

  solver.setConstant(floor, 0.0);  // x >= 0: the 250 pull to 25 is free again
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 25.0, kTolerance);
}

// A repeated equality adds nothing, but moving either copy's constant alone
// contradicts the other.
TEST(Solver, SetConstantRefusesToSplitRepeatedEqualities) {
  Variable x("x");
  Solver solver;
  const Constraint first = x == 10.0;
  const Constraint repeat = 2.0 * x == 20.0;
  solver.addConstraint(first);
  solver.addConstraint(repeat);
  // 2x - 30 == 0 means x = 15, against x = 10 from `first`. The constant is in the repeat's own
  // scale, so -20 is what agrees with `first`.
  EXPECT_THROW(solver.setConstant(repeat, -30.0), UnsatisfiableConstraint);
  EXPECT_THROW(solver.setConstant(first, -11.0), UnsatisfiableConstraint);
  solver.setConstant(repeat, -20.0);  // unchanged: accepted
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 10.0, kTolerance);

  solver.removeConstraint(repeat);
  // The same constant that was refused above is accepted once no copy contradicts it.
  solver.setConstant(first, -11.0);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 11.0, kTolerance);
}

// Taking away an equality that another repeats must leave the repeat in
// force, also where a required inequality's row holds the removed one.
TEST(Solver, RemovingOneOfRepeatedEqualitiesKeepsTheOther) {
  Variable x("x"), y("y");
  struct Case {
    const char* name;
    Constraint repeat;
    Constraint bound;
    double y;
  };
  // The repeats differ from `first` in scale or sign, so a solver that recognised copies by
  // identical terms would not pass. With x = 10, y may reach 40 - 10 = 30 or 10 + 40 = 50.
  const Case cases[] = {
      {"2x == 20 beside x + y <= 40", 2.0 * x == 20.0, x + y <= 40.0, 30.0},
      {"2x == 20 beside x - y >= -40", 2.0 * x == 20.0, x - y >= -40.0, 50.0},
      {"10 == x beside x + y <= 40", Expression(10.0) == x + 0.0, x + y <= 40.0, 30.0},
      {"10 == x beside x - y >= -40", Expression(10.0) == x + 0.0, x - y >= -40.0, 50.0},
  };
  for (const Case& c : cases) {
    Solver solver;
    const Constraint first = x == 10.0;
    solver.addConstraint(first);
    solver.addConstraint(c.repeat);
    solver.addConstraint(c.bound);
    solver.addConstraint(Constraint(y - 100.0, Relation::Equal, 250));  // pulls y past the bound
    // `first` went in before its repeat and the bound came last, so by now the bound may be
    // expressed through the equality being removed.
    solver.removeConstraint(first);
    solver.updateVariables();
    EXPECT_NEAR(x.value(), 10.0, kTolerance) << c.name;
    // If the repeat were lost too, y could reach its target of 100, for example with x = -60 under
    // x + y <= 40.
    EXPECT_NEAR(y.value(), c.y, kTolerance) << c.name;
  }
}

TEST(Solver, KeepsVariablesOutOfTheSolutionOnceUnused) {
  Variable x("x");
  Solver solver;
  const Constraint pin = x == 5.0;
  solver.addConstraint(pin);
  solver.updateVariables();
  solver.removeConstraint(pin);
  // Both equalities are required, so any remnant of x == 5 would make this call throw.
  solver.addConstraint(x == 7.0);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 7.0, kTolerance);
}

TEST(Solver, ResetForgetsEverything) {
  Variable x("x");
  Solver solver;
  const Constraint pin = x == 5.0;
  solver.addConstraint(pin);
  solver.addEditVariable(x, 100);
  solver.reset();
  EXPECT_FALSE(solver.hasConstraint(pin));
  EXPECT_FALSE(solver.hasEditVariable(x));
  // A surviving x == 5 would contradict this constraint and make the call throw.
  solver.addConstraint(x == 9.0);
  solver.updateVariables();
  EXPECT_NEAR(x.value(), 9.0, kTolerance);
}

TEST(Solver, ReportsMisuseWithMessagesThatSayWhat) {
  Variable x("width");
  const Constraint c = x == 1.0;
  const Constraint stranger = x >= 0.0;

  struct Case {
    const char* what;
    std::function<void(Solver&)> misuse;
    std::string messagePart;
  };
  const Case cases[] = {
      {"add twice", [&](Solver& s) { s.addConstraint(c); }, "already in the solver"},
      {"remove unknown", [&](Solver& s) { s.removeConstraint(stranger); }, "not in the solver"},
      {"set unknown", [&](Solver& s) { s.setConstant(stranger, 3.0); }, "setConstant"},
      {"edit twice", [&](Solver& s) { s.addEditVariable(x, 10); }, "already an edit variable"},
      {"suggest unknown", [&](Solver& s) { s.suggestValue(Variable("height"), 1.0); }, "'height'"},
      {"remove unknown edit", [&](Solver& s) { s.removeEditVariable(Variable("h")); }, "'h'"},
      {"required edit", [&](Solver& s) { s.addEditVariable(Variable("d"), kRequired); },
       "required"},
      {"edit priority 0", [&](Solver& s) { s.addEditVariable(Variable("e"), 0.0); }, "1...1000"},
  };
  // Each solver already holds `c` and an edit on x, which is what makes the second add and the
  // second edit errors; `stranger` is never added.
  for (const Case& testCase : cases) {
    Solver solver;
    solver.addConstraint(c);
    solver.addEditVariable(x, 10);
    try {
      testCase.misuse(solver);
      ADD_FAILURE() << testCase.what << ": no exception";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(testCase.messagePart), std::string::npos)
          << testCase.what << ": " << error.what();
    }
  }
}

TEST(Constraint, RejectsPrioritiesOutsideOneToThousand) {
  Variable x("x");
  // NaN needs its own case: each comparison with it is false, so a check written as "below 1 or
  // above 1000" would let it through.
  for (double priority : {0.0, 0.5, 1000.5, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(Constraint(x - 1.0, Relation::Equal, priority), std::invalid_argument) << priority;
  }
  // Both ends belong to the range.
  EXPECT_NO_THROW(Constraint(x - 1.0, Relation::Equal, 1.0));
  EXPECT_NO_THROW(Constraint(x - 1.0, Relation::Equal, kRequired));
}

}  // namespace
}  // namespace layout
