// A refused required constraint (or constant) must leave the solver exactly
// as it was: a twin that never saw the refused change has to go on giving
// bit-identical results.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RandomSystem.h"
#include "platform/layout/Solver.h"

namespace layout::testing {
namespace {

constexpr double kPin = 10.0;

// Drives two solvers with the same changes; only `refused` ones go to the first.
class Twins {
 public:
  explicit Twins(unsigned seed) : generator_(seed, Coefficients::Generic) {
    plan_ = generator_.system(3, 9, {250.0, 750.0}, 3, kPin);
    seen_ = build(plan_, sawRefusals_);
    neverSaw_ = build(plan_, unaware_);
  }

  // A required constraint that contradicts the required ones present: the
  // negation, shifted by 5, of a positive combination of one or two of them.
  Constraint contradiction() {
    std::vector<const ConstraintPlan*> required;
    for (const ConstraintPlan& c : plan_.constraints) {
      if (c.priority == kRequired) required.push_back(&c);
    }
    ConstraintPlan sum{{}, 0.0, Relation::GreaterOrEqual, kRequired};
    const int parts = std::min<int>(required.size(), generator_.uniformInt(1, 2));
    for (int k = 0; k < parts; ++k) {
      const ConstraintPlan& c = *required[generator_.uniformInt(0, required.size() - 1)];
      // Make each part read `expression >= 0`.
      const double sign = c.relation == Relation::LessOrEqual ? -1.0 : 1.0;
      const double scale = sign * generator_.uniform(0.5, 2.0);
      for (const TermPlan& t : c.terms) sum.terms.push_back({t.variable, t.coefficient * scale});
      sum.constant += c.constant * scale;
    }
    // sum >= 0 holds, so sum + 5 <= 0 cannot.
    sum.constant += 5.0;
    sum.relation = Relation::LessOrEqual;
    return makeConstraint(sum, seen_.variables);
  }

  void refuseAdd() {
    const Constraint refused = contradiction();
    EXPECT_THROW(sawRefusals_.addConstraint(refused), UnsatisfiableConstraint)
        << refused.toString();
    EXPECT_FALSE(sawRefusals_.hasConstraint(refused));
  }

  // Both get an extra required `x >= bound` that holds; only the first is then
  // told to move it where it cannot hold.
  void refuseConstant() {
    const int v = generator_.uniformInt(0, plan_.variableCount - 1);
    const ConstraintPlan floor{
        {{v, 1.0}}, -generator_.assignment()[v] + 1.0, Relation::GreaterOrEqual, kRequired};
    // The same floor with a huge bound contradicts the ceiling below.
    const ConstraintPlan ceiling{
        {{v, 1.0}}, -generator_.assignment()[v] - 50.0, Relation::LessOrEqual, kRequired};
    const Constraint a = makeConstraint(floor, seen_.variables);
    const Constraint b = makeConstraint(floor, neverSaw_.variables);
    sawRefusals_.addConstraint(a);
    unaware_.addConstraint(b);
    const Constraint ca = makeConstraint(ceiling, seen_.variables);
    sawRefusals_.addConstraint(ca);
    unaware_.addConstraint(makeConstraint(ceiling, neverSaw_.variables));
    EXPECT_THROW(sawRefusals_.setConstant(a, -generator_.assignment()[v] - 1000.0),
                 UnsatisfiableConstraint);
    EXPECT_EQ(a.expression().constant, floor.constant);
  }

  // A change both solvers accept.
  void sharedChange() {
    const int v = generator_.uniformInt(0, plan_.variableCount - 1);
    switch (generator_.uniformInt(0, 2)) {
      case 0: {
        const ConstraintPlan c = generator_.requiredConstraint(plan_.variableCount);
        sawRefusals_.addConstraint(makeConstraint(c, seen_.variables));
        unaware_.addConstraint(makeConstraint(c, neverSaw_.variables));
        plan_.constraints.push_back(c);
        break;
      }
      case 1: {
        const ConstraintPlan c = generator_.optionalConstraint(plan_.variableCount, 500.0);
        sawRefusals_.addConstraint(makeConstraint(c, seen_.variables));
        unaware_.addConstraint(makeConstraint(c, neverSaw_.variables));
        break;
      }
      default: {
        const double value = generator_.uniform(0.0, 100.0);
        if (!sawRefusals_.hasEditVariable(seen_.variables[v])) {
          sawRefusals_.addEditVariable(seen_.variables[v], 600.0);
          unaware_.addEditVariable(neverSaw_.variables[v], 600.0);
        }
        sawRefusals_.suggestValue(seen_.variables[v], value);
        unaware_.suggestValue(neverSaw_.variables[v], value);
        break;
      }
    }
  }

  void expectIdentical(const std::string& when) {
    sawRefusals_.updateVariables();
    unaware_.updateVariables();
    for (std::size_t i = 0; i < seen_.variables.size(); ++i) {
      // Exactly equal: an equivalent but rearranged tableau would round differently.
      EXPECT_EQ(seen_.variables[i].value(), neverSaw_.variables[i].value())
          << "v" << i << " " << when;
    }
  }

  SystemGenerator& generator() { return generator_; }

 private:
  SystemGenerator generator_;
  SystemPlan plan_;
  Solver sawRefusals_;
  Solver unaware_;
  BuiltSystem seen_;
  BuiltSystem neverSaw_;
};

TEST(UnsatisfiableConstraint, RefusedAddsLeaveNoTrace) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Twins twins(seed);
    twins.expectIdentical("at the start");
    for (int step = 0; step < 12; ++step) {
      if (twins.generator().chance(0.4)) twins.refuseAdd();
      twins.sharedChange();
      twins.expectIdentical("after step " + std::to_string(step));
    }
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(UnsatisfiableConstraint, RefusedConstantsLeaveNoTrace) {
  for (unsigned seed = 100; seed <= 130; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Twins twins(seed);
    for (int step = 0; step < 6; ++step) {
      if (twins.generator().chance(0.5)) twins.refuseConstant();
      twins.sharedChange();
      twins.expectIdentical("after step " + std::to_string(step));
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// Long enough for the solver to derive its rows afresh from the constraints
// now and then: the pivots of refused changes must not move when it does.
TEST(UnsatisfiableConstraint, RefusalsLeaveNoTraceOverALongLife) {
  for (unsigned seed = 200; seed < 204; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Twins twins(seed);
    for (int step = 0; step < 300; ++step) {
      twins.refuseAdd();
      if (twins.generator().chance(0.3)) twins.refuseConstant();
      twins.sharedChange();
      twins.expectIdentical("after step " + std::to_string(step));
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// A contradicted equality is caught before the tableau changes; a
// contradicted inequality only after the artificial variable's pivots.
TEST(UnsatisfiableConstraint, RefusalKeepsEarlierConstraintsAndAllowsLaterOnes) {
  Variable x("x"), y("y");
  Solver solver;
  const Constraint sum = x + y == 10.0;
  const Constraint floor = x >= 2.0;
  solver.addConstraint(sum);
  solver.addConstraint(floor);
  solver.addConstraint(Constraint(y - 7.0, Relation::Equal, 250));

  const Constraint contradictsSum = x + y == 11.0;
  const Constraint contradictsFloor = x <= 1.0;
  EXPECT_THROW(solver.addConstraint(contradictsSum), UnsatisfiableConstraint);
  try {
    solver.addConstraint(contradictsFloor);
    ADD_FAILURE() << "x <= 1 was accepted beside x >= 2";
  } catch (const UnsatisfiableConstraint& refusal) {
    EXPECT_EQ(refusal.constraint(), contradictsFloor);
    EXPECT_NE(std::string(refusal.what()).find("x - 1 <= 0"), std::string::npos) << refusal.what();
  }
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 3.0);
  EXPECT_DOUBLE_EQ(y.value(), 7.0);

  // Once the conflict is gone the refused constraint can come in.
  solver.removeConstraint(floor);
  solver.addConstraint(contradictsFloor);
  solver.updateVariables();
  EXPECT_DOUBLE_EQ(x.value(), 1.0);
  EXPECT_DOUBLE_EQ(y.value(), 9.0);
}

}  // namespace
}  // namespace layout::testing
