#include "platform/layout/SolverImpl.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/layout/Errors.h"

namespace layout {

namespace {

// The coefficient of a constraint's marker in `expression + constant` before
// any sign change: moving the constant by d is moving the marker by d / this.
double markerCoefficient(const Constraint& constraint) {
  switch (constraint.relation()) {
    case Relation::LessOrEqual:
      return 1.0;
    case Relation::GreaterOrEqual:
      return -1.0;
    case Relation::Equal:
      return constraint.isRequired() ? 1.0 : -1.0;
  }
  return 1.0;
}

}  // namespace

void SolverImpl::addConstraint(const Constraint& constraint) {
  if (constraints_.contains(constraint)) throw DuplicateConstraint(constraint);

  const std::uint64_t firstId = tableau_.nextId();
  std::vector<Variable> created;
  Tag tag{};
  Row row = createRow(constraint, tag, created);

  // Only a required constraint can fail. Its row touched no objective, and the
  // tableau puts itself back; what is left to undo is the bookkeeping.
  auto fail = [&] {
    for (const Variable& variable : created) forgetVariable(variables_.find(variable));
    tableau_.rewindIds(firstId);
    throw UnsatisfiableConstraint(constraint);
  };

  Symbol subject = chooseSubject(row, tag);
  if (!subject.valid() && row.allDummies()) {
    // Nothing but required equalities: it either repeats them or contradicts them.
    if (!nearZero(row.constant())) fail();
    subject = tag.marker;
  }
  if (subject.valid()) {
    tableau_.addRow(std::move(row), subject);
  } else if (!tableau_.addRowForMarker(std::move(row), tag.marker)) {
    fail();
  }

  for (const Term& term : constraint.expression().terms) {
    if (!nearZero(term.coefficient)) ++variables_.at(term.variable).constraints;
  }
  constraints_.emplace(constraint, tag);
  tableau_.optimize();
  recomputeIfDue();
}

void SolverImpl::removeConstraint(const Constraint& constraint) {
  auto it = constraints_.find(constraint);
  if (it == constraints_.end()) throw UnknownConstraint(constraint, "removeConstraint");
  const Tag tag = it->second;
  constraints_.erase(it);

  forEachError(constraint, tag,
               [&](Symbol error) { removeErrorEffects(error, constraint.priority()); });
  tableau_.removeMarker(tag.marker);
  if (!constraint.isRequired()) tableau_.objective().releaseLevel(constraint.priority());
  releaseVariables(constraint);
  tableau_.optimize();
  recomputeIfDue();
  renumberIfSparse();
}

bool SolverImpl::setConstant(const Constraint& constraint, double newConstant) {
  auto it = constraints_.find(constraint);
  if (it == constraints_.end()) throw UnknownConstraint(constraint, "setConstant");
  Tag& tag = it->second;
  const double delta = newConstant - tag.constant;
  if (delta != 0.0 && !tableau_.shiftMarker(tag.marker, delta / markerCoefficient(constraint),
                                            constraint.isRequired())) {
    return false;
  }
  tag.constant = newConstant;
  recomputeIfDue();
  return true;
}

void SolverImpl::addEditVariable(const Variable& variable, double priority) {
  if (edits_.contains(variable)) throw DuplicateEditVariable(variable);
  if (priority == kRequired) {
    throw RequiredEditVariable(variable);
  }
  // The constraint's constructor rejects priorities outside 1...1000.
  Constraint constraint(Expression(variable), Relation::Equal, priority);
  addConstraint(constraint);
  edits_.emplace(variable, Edit{constraint});
}

void SolverImpl::removeEditVariable(const Variable& variable) {
  auto it = edits_.find(variable);
  if (it == edits_.end()) throw UnknownEditVariable(variable, "removeEditVariable");
  removeConstraint(it->second.constraint);
  edits_.erase(it);
}

void SolverImpl::suggestValue(const Variable& variable, double value) {
  auto it = edits_.find(variable);
  if (it == edits_.end()) throw UnknownEditVariable(variable, "suggestValue");
  // The edit constraint reads `variable - value == 0`.
  setConstant(it->second.constraint, -value);
}

void SolverImpl::reset() {
  tableau_.clear();
  renumberAt_ = kRenumberSlack;
  constraints_.clear();
  variables_.clear();
  inUse_.clear();
  edits_.clear();
}

Row SolverImpl::createRow(const Constraint& constraint, Tag& tag, std::vector<Variable>& created) {
  const Expression& expression = constraint.expression();
  Row row(expression.constant);
  tag.constant = expression.constant;

  // Basic variables are replaced by their rows, so the new row speaks only of
  // nonbasic symbols.
  for (const Term& term : expression.terms) {
    if (nearZero(term.coefficient)) continue;
    auto [use, inserted] = variables_.try_emplace(term.variable);
    if (inserted) {
      use->second = VariableUse{tableau_.newSymbol(Symbol::Kind::External), 0, inUse_.size()};
      inUse_.push_back(&*use);
      created.push_back(term.variable);
    }
    tableau_.insertCurrent(row, use->second.symbol, term.coefficient);
  }

  const bool required = constraint.isRequired();
  Objective& objective = tableau_.objective();
  if (!required) objective.retainLevel(constraint.priority());
  if (constraint.relation() != Relation::Equal) {
    tag.marker = tableau_.newSymbol(Symbol::Kind::Slack);
    if (!required) tag.other = tableau_.newSymbol(Symbol::Kind::Error);
  } else if (required) {
    tag.marker = tableau_.newSymbol(Symbol::Kind::Dummy);
  } else {
    tag.marker = tableau_.newSymbol(Symbol::Kind::Error);
    tag.other = tableau_.newSymbol(Symbol::Kind::Error);
  }
  insertOwnSymbols(row, constraint, tag);
  forEachError(constraint, tag,
               [&](Symbol error) { objective.insert(error, constraint.priority(), 1.0); });

  // Subjects are chosen for a nonnegative constant.
  if (row.constant() < 0.0) row.reverseSign();
  return row;
}

void SolverImpl::insertOwnSymbols(Row& row, const Constraint& constraint, const Tag& tag) {
  switch (constraint.relation()) {
    case Relation::LessOrEqual:
    case Relation::GreaterOrEqual: {
      const double sign = constraint.relation() == Relation::LessOrEqual ? 1.0 : -1.0;
      row.insert(tag.marker, sign);
      if (tag.other.valid()) row.insert(tag.other, -sign);
      break;
    }
    case Relation::Equal:
      if (tag.other.valid()) {
        row.insert(tag.marker, -1.0);
        row.insert(tag.other, 1.0);
      } else {
        row.insert(tag.marker);
      }
      break;
  }
}

Row SolverImpl::equationOf(const Constraint& constraint, const Tag& tag) const {
  Row row(tag.constant);
  for (const Term& term : constraint.expression().terms) {
    if (!nearZero(term.coefficient)) {
      row.insert(variables_.at(term.variable).symbol, term.coefficient);
    }
  }
  insertOwnSymbols(row, constraint, tag);
  return row;
}

void SolverImpl::recomputeIfDue() {
  // A recompute costs about a fresh solve of the system; after this many row
  // operations that is a few percent of their own cost, and on the long
  // toggling runs that drifted worst every constraint held within 1e-11.
  if (tableau_.rowOperations() < kRecomputeAfter) return;
  std::vector<std::pair<Symbol, const std::pair<const Constraint, Tag>*>> byMarker;
  byMarker.reserve(constraints_.size());
  for (const auto& entry : constraints_) byMarker.emplace_back(entry.second.marker, &entry);
  // In the order the constraints went in, so that the result does not hang
  // on where the constraints happen to lie in memory.
  std::sort(byMarker.begin(), byMarker.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Row> equations;
  std::vector<std::pair<Symbol, double>> errors;
  equations.reserve(byMarker.size());
  for (const auto& [marker, entry] : byMarker) {
    // Named, not bound: clang 14 cannot capture a structured binding.
    const Constraint& constraint = entry->first;
    const Tag& tag = entry->second;
    equations.push_back(equationOf(constraint, tag));
    forEachError(constraint, tag,
                 [&](Symbol error) { errors.emplace_back(error, constraint.priority()); });
  }
  tableau_.recompute(equations, errors);
}

// The symbol the new row is solved for: an external variable if there is one,
// else its own slack or error symbol when that comes out nonnegative.
Symbol SolverImpl::chooseSubject(const Row& row, const Tag& tag) {
  for (const auto& [symbol, coefficient] : row.cells()) {
    if (symbol.isExternal()) return symbol;
  }
  for (Symbol own : {tag.marker, tag.other}) {
    if (own.valid() && own.isPivotable() && row.coefficientFor(own) < 0.0) return own;
  }
  return Symbol();
}

void SolverImpl::removeErrorEffects(Symbol error, double priority) {
  Objective& objective = tableau_.objective();
  if (const Row* row = tableau_.restrictedRowFor(error)) {
    objective.insert(*row, priority, -1.0);
  } else {
    objective.insert(error, priority, -1.0);
  }
}

void SolverImpl::renumberIfSparse() {
  // Each add takes new ids and a remove gives none back; renumbering whenever
  // the ids given out have grown fourfold keeps the tableau's indexes, which
  // go by id, within a few times what is in use, at a constant cost per id.
  if (tableau_.nextId() < renumberAt_) return;
  std::vector<Symbol*> symbols;
  symbols.reserve(variables_.size() + 2 * constraints_.size());
  for (auto& [variable, use] : variables_) symbols.push_back(&use.symbol);
  for (auto& [constraint, tag] : constraints_) {
    symbols.push_back(&tag.marker);
    if (tag.other.valid()) symbols.push_back(&tag.other);
  }
  tableau_.renumberSymbols(symbols);
  renumberAt_ = 4 * tableau_.nextId() + kRenumberSlack;
}

void SolverImpl::releaseVariables(const Constraint& constraint) {
  for (const Term& term : constraint.expression().terms) {
    if (nearZero(term.coefficient)) continue;
    auto it = variables_.find(term.variable);
    if (it != variables_.end() && --it->second.constraints == 0) forgetVariable(it);
  }
}

void SolverImpl::forgetVariable(std::unordered_map<Variable, VariableUse>::iterator it) {
  const std::size_t index = it->second.index;
  inUse_[index] = inUse_.back();
  inUse_[index]->second.index = index;
  inUse_.pop_back();
  variables_.erase(it);
}

}  // namespace layout
