/*
 * Builds constraints in the form the solver works on: one term per variable, finite numbers and a
 * priority in range. The constructor checks the priority, adds up repeated variables, checks the
 * sums, and then makes the shared data that serves as the constraint's identity. withPriority()
 * goes through the same constructor, so its result has data of its own.
 */
#include "platform/layout/Constraint.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace layout {

namespace {

// One term per variable keeps the solver's bookkeeping per variable simple.
// Layout constraints have a handful of terms, for which a scan beats a map.
Expression combineRepeatedVariables(Expression expression) {
  std::vector<Term>& terms = expression.terms;
  constexpr std::size_t kScanned = 16;
  if (terms.size() <= kScanned) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
      // The first `kept` terms are the distinct variables so far: x + y + 2x becomes 3x + y, with
      // kept at 2.
      auto first = std::find_if(terms.begin(), terms.begin() + kept,
                                [&](const Term& t) { return t.variable == terms[i].variable; });
      if (first != terms.begin() + kept) {
        first->coefficient += terms[i].coefficient;
      } else if (kept++ != i) {
        // Closes the gap left by an earlier repeat; without a gap the term would be moved onto
        // itself.
        terms[kept - 1] = std::move(terms[i]);
      }
    }
    terms.erase(terms.begin() + kept, terms.end());
    return expression;
  }
  std::unordered_map<Variable, std::size_t> position;
  std::vector<Term> combined;
  combined.reserve(terms.size());
  for (Term& term : terms) {
    // Pairs a new variable with the index its term is about to take; a repeat finds the index of
    // the first.
    auto [it, inserted] = position.try_emplace(term.variable, combined.size());
    if (inserted) {
      combined.push_back(std::move(term));
    } else {
      combined[it->second].coefficient += term.coefficient;
    }
  }
  terms = std::move(combined);
  return expression;
}

}  // namespace

const char* relationText(Relation relation) {
  switch (relation) {
    case Relation::LessOrEqual:
      return "<=";
    case Relation::Equal:
      return "==";
    case Relation::GreaterOrEqual:
      return ">=";
  }
  return "?";
}

Constraint::Constraint(Expression expression, Relation relation, double priority) {
  // Negating the range test refuses NaN too, since NaN fails both comparisons.
  if (!(priority >= 1.0 && priority <= kRequired)) {
    std::ostringstream message;
    message << "layout::Constraint: priority " << priority << " is outside 1...1000";
    throw std::invalid_argument(message.str());
  }
  Expression combined = combineRepeatedVariables(std::move(expression));
  // One NaN or infinity in the tableau spreads to every value and stays there.
  bool finite = std::isfinite(combined.constant);
  // Checked after the adding up, because finite coefficients can sum to infinity.
  for (const Term& term : combined.terms) finite = finite && std::isfinite(term.coefficient);
  if (!finite) {
    throw std::invalid_argument("layout::Constraint: " + combined.toString() +
                                " has a coefficient or constant that is not a finite number");
  }
  data_ = std::make_shared<Data>(Data{std::move(combined), relation, priority});
}

Constraint Constraint::withPriority(double priority) const {
  return Constraint(data_->expression, data_->relation, priority);
}

std::string Constraint::toString() const {
  std::ostringstream out;
  out << data_->expression.toString() << ' ' << relationText(data_->relation) << " 0";
  if (!isRequired()) out << " @" << data_->priority;
  return out.str();
}

}  // namespace layout
