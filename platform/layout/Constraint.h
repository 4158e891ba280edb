#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/layout/Expression.h"

namespace layout {

enum class Relation { LessOrEqual, Equal, GreaterOrEqual };

// "<=", "==" or ">=".
const char* relationText(Relation relation);

// Priorities run from 1 to 1000. A required constraint must hold; below that,
// any one constraint of a priority outweighs all constraints of lower ones.
inline constexpr double kRequired = 1000.0;

// `expression relation 0` at a priority. Copies share one identity: the solver
// knows a constraint by it, and equality and ordering compare it.
class Constraint {
 public:
  // Throws std::invalid_argument when the priority is not within 1...1000, or
  // a coefficient or the constant is not finite.
  Constraint(Expression expression, Relation relation, double priority = kRequired);

  // A new constraint (its own identity) with this one's expression and relation.
  Constraint withPriority(double priority) const;

  // Repeated variables are added up into one term, in order of first appearance.
  const Expression& expression() const { return data_->expression; }
  Relation relation() const { return data_->relation; }
  double priority() const { return data_->priority; }
  bool isRequired() const { return data_->priority >= kRequired; }

  // e.g. "x - y - 10 == 0 @750", for messages.
  std::string toString() const;

  friend bool operator==(const Constraint& a, const Constraint& b) { return a.data_ == b.data_; }
  friend bool operator<(const Constraint& a, const Constraint& b) {
    return std::less<const Data*>()(a.data_.get(), b.data_.get());
  }

  std::size_t hash() const { return std::hash<const void*>()(data_.get()); }

 private:
  friend class Solver;

  struct Data {
    Expression expression;
    Relation relation;
    double priority;
  };

  // Only the solver changes a constant, so that its tableau follows.
  void setConstant(double constant) const { data_->expression.constant = constant; }

  std::shared_ptr<Data> data_;
};

// Constraint sugar between any two linear operands, required by default:
// `x + 10.0 <= y`, `width == 86.0`. (Two bare variables compare by identity
// with ==; see Variable.)
template <class A, class B>
requires LinearPair<A, B> &&(!(std::same_as<A, Variable> && std::same_as<B, Variable>)) Constraint
operator==(const A& a, const B& b) {
  return Constraint(toExpression(a) - toExpression(b), Relation::Equal);
}

template <class A, class B>
requires LinearPair<A, B> Constraint operator<=(const A& a, const B& b) {
  return Constraint(toExpression(a) - toExpression(b), Relation::LessOrEqual);
}

template <class A, class B>
requires LinearPair<A, B> Constraint operator>=(const A& a, const B& b) {
  return Constraint(toExpression(a) - toExpression(b), Relation::GreaterOrEqual);
}

}  // namespace layout

template <>
struct std::hash<layout::Constraint> {
  std::size_t operator()(const layout::Constraint& c) const { return c.hash(); }
};
