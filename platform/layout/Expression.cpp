/*
 * Evaluates, prints and combines linear expressions, where the compound operators only append or
 * scale terms and never merge repeated variables, so x - x stays two terms with coefficients 1 and
 * -1.
 */
#include "platform/layout/Expression.h"

#include <cmath>
#include <sstream>

namespace layout {

double Expression::value() const {
  double sum = constant;
  for (const Term& term : terms) sum += term.value();
  return sum;
}

std::string Expression::toString() const {
  std::ostringstream out;
  bool first = true;
  for (const Term& term : terms) {
    double c = term.coefficient;
    // From the second term on, the sign goes into the separator and only the magnitude is printed.
    // Coefficients -1 and 3 with constant -4 give "-x + 3 * y - 4".
    if (!first) {
      out << (c < 0 ? " - " : " + ");
      c = std::fabs(c);
    } else if (c < 0) {
      out << '-';
      c = -c;
    }
    if (c != 1.0) out << c << " * ";
    out << (term.variable.name().empty() ? "?" : term.variable.name());
    first = false;
  }
  // Without terms the constant is printed even when it is zero, so the text is never empty.
  if (first) {
    out << constant;
  } else if (constant != 0.0) {
    out << (constant < 0 ? " - " : " + ") << std::fabs(constant);
  }
  return out.str();
}

Expression& Expression::operator+=(const Expression& other) {
  terms.insert(terms.end(), other.terms.begin(), other.terms.end());
  constant += other.constant;
  return *this;
}

Expression& Expression::operator-=(const Expression& other) {
  terms.reserve(terms.size() + other.terms.size());
  for (const Term& term : other.terms) terms.emplace_back(term.variable, -term.coefficient);
  constant -= other.constant;
  return *this;
}

Expression& Expression::operator*=(double factor) {
  for (Term& term : terms) term.coefficient *= factor;
  constant *= factor;
  return *this;
}

}  // namespace layout
