// The operator sugar that builds expressions and constraints.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_set>

#include "platform/layout/Constraint.h"

namespace layout {
namespace {

// A constraint's expression as variable name -> coefficient, plus constant.
struct Flat {
  // Keyed by name, so the variables in one constraint need different names.
  std::map<std::string, double> coefficients;
  double constant;
  Relation relation;
};

// Checks on the way that each variable appears in one term only. A repeated term would overwrite
// the earlier coefficient here, so it is reported first.
Flat flatten(const Constraint& c) {
  Flat flat{{}, c.expression().constant, c.relation()};
  for (const Term& t : c.expression().terms) {
    EXPECT_FALSE(flat.coefficients.contains(t.variable.name())) << "repeated " << t.variable.name();
    flat.coefficients[t.variable.name()] = t.coefficient;
  }
  return flat;
}

// Everything is moved to the left of the relation: x + 10 <= y becomes x - y + 10 <= 0, hence -1
// for y and +10 as the constant. Repeated variables are merged, so x + x - y + 2x gives 4 for x.
// The relation keeps its direction even with the number first: 86 == x is stored as -x + 86 == 0.
TEST(Expression, SugarBuildsTheExpectedConstraints) {
  const Variable x("x"), y("y");
  struct Case {
    const char* written;
    Constraint built;
    std::map<std::string, double> coefficients;
    double constant;
    Relation relation;
  };
  const Case cases[] = {
      {"x + 10 <= y", x + 10.0 <= y, {{"x", 1}, {"y", -1}}, 10, Relation::LessOrEqual},
      {"2x - y/2 == 5", 2.0 * x - y / 2.0 == 5, {{"x", 2}, {"y", -0.5}}, -5, Relation::Equal},
      {"-(x - 3) >= 0", -(x - 3.0) >= 0.0, {{"x", -1}}, 3, Relation::GreaterOrEqual},
      {"x * 3 >= y * 2 + 1",
       x * 3 >= y * 2 + 1,
       {{"x", 3}, {"y", -2}},
       -1,
       Relation::GreaterOrEqual},
      {"86 == x", 86.0 == x, {{"x", -1}}, 86, Relation::Equal},
      {"x <= y", x <= y, {{"x", 1}, {"y", -1}}, 0, Relation::LessOrEqual},
      {"x >= 1 (int)", x >= 1, {{"x", 1}}, -1, Relation::GreaterOrEqual},
      {"x + x - y + 2x == 0",
       x + x - y + 2.0 * x == 0.0,
       {{"x", 4}, {"y", -1}},
       0,
       Relation::Equal},
      {"(x - y) * 2 <= -(y)", (x - y) * 2 <= -y, {{"x", 2}, {"y", -1}}, 0, Relation::LessOrEqual},
  };
  for (const Case& c : cases) {
    const Flat flat = flatten(c.built);
    EXPECT_EQ(flat.coefficients, c.coefficients) << c.written;
    EXPECT_DOUBLE_EQ(flat.constant, c.constant) << c.written;
    EXPECT_EQ(flat.relation, c.relation) << c.written;
    // Constraints built with operators are required until withPriority() says otherwise.
    EXPECT_TRUE(c.built.isRequired()) << c.written;
  }
}

TEST(Expression, HandlesHaveIdentity) {
  const Variable x("x");
  const Variable copy = x;
  const Variable twin("x");
  // Between two plain variables == compares identity, while against a number it builds a
  // constraint, as x == 1.0 does below.
  EXPECT_TRUE(x == copy);
  EXPECT_FALSE(x == twin);
  // Either order will do, but two distinct variables must not compare as equivalent, even with the
  // same name.
  EXPECT_TRUE(x < twin || twin < x);
  // x and its copy count as one, the twin as another.
  EXPECT_EQ(std::unordered_set<Variable>({x, copy, twin}).size(), 2u);

  const Constraint c = x == 1.0;
  // Changing the priority yields a constraint with its own identity and the same expression, so a
  // solver can tell the two apart.
  const Constraint weaker = c.withPriority(250);
  EXPECT_FALSE(c == weaker);
  EXPECT_EQ(weaker.priority(), 250.0);
  EXPECT_FALSE(weaker.isRequired());
  EXPECT_EQ(flatten(weaker).coefficients, flatten(c).coefficients);
  EXPECT_EQ(std::unordered_set<Constraint>({c, c, weaker}).size(), 2u);
}

// A coefficient of 1 is left out, signs become operators, and the right side is moved over, so -x
// <= 3 prints as "-x - 3 <= 0". The priority is shown for the optional constraint only.
TEST(Expression, DescribesItselfForMessages) {
  const Variable x("x"), y("y");
  EXPECT_EQ((x - y - 10.0 == 0.0).withPriority(750).toString(), "x - y - 10 == 0 @750");
  EXPECT_EQ((2.0 * x + 4.0 >= 0.0).toString(), "2 * x + 4 >= 0");
  EXPECT_EQ((-x <= 3.0).toString(), "-x - 3 <= 0");
}

}  // namespace
}  // namespace layout
