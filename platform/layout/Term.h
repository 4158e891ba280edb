#pragma once

#include "platform/layout/Variable.h"

namespace layout {

// One variable times a coefficient.
struct Term {
  Term(Variable v, double c = 1.0) : variable(std::move(v)), coefficient(c) {}

  double value() const { return coefficient * variable.value(); }

  Variable variable;
  double coefficient;
};

}  // namespace layout
