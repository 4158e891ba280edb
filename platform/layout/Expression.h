/*
 * Lets linear expressions be written as ordinary arithmetic on variables, terms and numbers.
 * Scaling or negating a single variable or term gives a Term and allocates no term list. Sums and
 * differences turn both operands into an Expression through toExpression and then apply the
 * compound operators. The concepts decide which operand types each operator accepts.
 */
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/layout/Term.h"
#include "platform/layout/Variable.h"

namespace layout {

// A linear expression: a sum of terms plus a constant. Terms are kept as
// written; the solver adds up repeated variables.
struct Expression {
  // The constructors are not explicit, so a number, a variable or a term converts wherever an
  // Expression is expected.
  Expression(double c = 0.0) : constant(c) {}
  Expression(const Variable& v) : terms{Term(v)} {}
  Expression(Term t, double c = 0.0) : terms{std::move(t)}, constant(c) {}
  Expression(std::vector<Term> t, double c = 0.0) : terms(std::move(t)), constant(c) {}

  // The value for the variables' current values.
  double value() const;

  // e.g. "2 * x - y + 10", for messages.
  std::string toString() const;

  Expression& operator+=(const Expression& other);
  Expression& operator-=(const Expression& other);
  Expression& operator*=(double factor);

  std::vector<Term> terms;
  double constant = 0.0;
};

// The operand types of the arithmetic below: variables, terms, expressions and
// plain numbers, in any mix that has at least one non-number.
template <class T>
concept LinearOperand = std::same_as<T, Variable> || std::same_as<T, Term> ||
    std::same_as<T, Expression> || std::is_arithmetic_v<T>;

// The operand types must match exactly: a type that merely converts to Variable is not accepted.
template <class A, class B>
concept LinearPair =
    LinearOperand<A> && LinearOperand<B> && !(std::is_arithmetic_v<A> && std::is_arithmetic_v<B>);

// Expression is left out because its products need the overloads further down. For a variable or
// term these overloads win, being an exact match where the others need a conversion.
template <class T>
concept Scalable = std::same_as<T, Variable> || std::same_as<T, Term>;

template <LinearOperand T>
Expression toExpression(const T& value) {
  if constexpr (std::is_arithmetic_v<T>) {
    return Expression(static_cast<double>(value));
  } else {
    return Expression(value);
  }
}

inline Term operator-(const Variable& v) {
  return Term(v, -1.0);
}
inline Term operator-(const Term& t) {
  return Term(t.variable, -t.coefficient);
}
// The operand is taken by value, so the caller's expression keeps its coefficients. The constant
// changes sign too: 2 * x + 3 becomes -2 * x - 3.
inline Expression operator-(Expression e) {
  e *= -1.0;
  return e;
}

template <Scalable T, class N>
requires std::is_arithmetic_v<N> Term operator*(const T& value, N factor) {
  // Turning the operand into a Term first lets one body serve variables and terms alike; a term
  // with coefficient 3 times 2 gets coefficient 6.
  const Term t(value);
  return Term(t.variable, t.coefficient * static_cast<double>(factor));
}
template <Scalable T, class N>
requires std::is_arithmetic_v<N> Term operator*(N factor, const T& value) {
  return value * factor;
}
template <Scalable T, class N>
requires std::is_arithmetic_v<N> Term operator/(const T& value, N divisor) {
  // The divisor becomes a double before the division, so dividing by the integer 4 scales by 0.25
  // and not by an integer quotient of 0.
  return value * (1.0 / static_cast<double>(divisor));
}

template <class N>
requires std::is_arithmetic_v<N> Expression operator*(Expression e, N factor) {
  e *= static_cast<double>(factor);
  return e;
}
template <class N>
requires std::is_arithmetic_v<N> Expression operator*(N factor, Expression e) {
  e *= static_cast<double>(factor);
  return e;
}
template <class N>
requires std::is_arithmetic_v<N> Expression operator/(Expression e, N divisor) {
  e *= 1.0 / static_cast<double>(divisor);
  return e;
}

template <class A, class B>
requires LinearPair<A, B> Expression operator+(const A& a, const B& b) {
  // The terms of a come first and those of b after them, which fixes the order in which toString
  // prints them.
  Expression sum = toExpression(a);
  sum += toExpression(b);
  return sum;
}

template <class A, class B>
requires LinearPair<A, B> Expression operator-(const A& a, const B& b) {
  Expression difference = toExpression(a);
  difference -= toExpression(b);
  return difference;
}

}  // namespace layout
