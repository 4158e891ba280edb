/*
 * Parses solver scripts and replays them one step at a time, predicting each outcome beside the
 * real one. For a step that can fail, run() works out the expected result from the system in
 * force, calls the solver through attempt(), and changes its own record only if the solver
 * accepted the step. Whether required constraints fit together is decided by solving a copy of
 * that record with a fresh solver. order_ and plan_.constraints are parallel lists, so each change
 * to one must be made to the other at the same index.
 */
#include "SolverScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace layout::testing {

namespace {

// Text that is not a number gives 0 rather than an exception, unlike the std::stoi used for ids
// and counts.
double number(const std::string& word) {
  // strtod reads "nan", "inf" and "-inf" as well.
  return std::strtod(word.c_str(), nullptr);
}

// Any word other than the two inequalities counts as equality, so a misspelled relation is not
// reported.
Relation relation(const std::string& word) {
  if (word == "<=") return Relation::LessOrEqual;
  if (word == ">=") return Relation::GreaterOrEqual;
  return Relation::Equal;
}

}  // namespace

std::vector<ScriptStep> loadScript(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the script " + path.string());
  std::vector<ScriptStep> steps;
  std::string line;
  // Blank and comment lines are counted too, so a step's line number matches the file.
  for (int number = 1; std::getline(in, line); ++number) {
    // Without a '#', find() returns npos and substr() keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    ScriptStep step{number, {}};
    for (std::string word; words >> word;) step.words.push_back(word);
    if (!step.words.empty()) steps.push_back(std::move(step));
  }
  return steps;
}

// The path comes from __FILE__, so the source tree has to be present when the tests run.
std::filesystem::path scriptCase(const std::string& name) {
  return std::filesystem::path(__FILE__).parent_path() / "cases" / name;
}

std::vector<double> ScriptRun::levels() const {
  std::vector<double> levels;
  for (const ConstraintPlan& c : plan_.constraints) {
    if (c.priority < kRequired) levels.push_back(c.priority);
  }
  for (const EditPlan& e : plan_.edits) levels.push_back(e.priority);
  // unique() removes only neighbouring duplicates, so sorting has to come first: 250, 750, 250
  // becomes 750, 250.
  std::sort(levels.begin(), levels.end(), std::greater<>());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

// Replaces the variables without touching the solver. New variables are distinct from old ones of
// the same name, so constraints made earlier would still refer to the old ones.
void ScriptRun::makeVariables(int count) {
  variables_.clear();
  for (int i = 0; i < count; ++i) {
    std::string name = "v";
    name += std::to_string(i);
    variables_.emplace_back(name);
  }
  plan_.variableCount = count;
}

// The first matching handler wins, so the general std::exception stays last. The returned names
// must match the strings that run() and expectedAdd() put in expected_.
std::string ScriptRun::attempt(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const UnsatisfiableConstraint&) {
    return "UnsatisfiableConstraint";
  } catch (const DuplicateConstraint&) {
    return "DuplicateConstraint";
  } catch (const UnknownConstraint&) {
    return "UnknownConstraint";
  } catch (const DuplicateEditVariable&) {
    return "DuplicateEditVariable";
  } catch (const UnknownEditVariable&) {
    return "UnknownEditVariable";
  } catch (const InternalSolverError& e) {
    return std::string("InternalSolverError: ") + e.what();
  } catch (const std::invalid_argument&) {
    return "invalid_argument";
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  }
  return "ok";
}

// Returns order_.size() when the id is not in force; otherwise the index is valid for
// plan_.constraints as well.
std::size_t ScriptRun::indexInForce(int id) const {
  return std::find(order_.begin(), order_.end(), id) - order_.begin();
}

// Only an unsatisfiable system counts as a refusal; any other exception passes through to the
// caller.
bool ScriptRun::freshAccepts(const SystemPlan& plan) {
  try {
    solveFresh(plan);
    return true;
  } catch (const UnsatisfiableConstraint&) {
    return false;
  }
}

// A NaN priority fails both comparisons and so is invalid. A valid optional constraint is always
// expected to be accepted, since it can be left unmet. A required one is tried together with the
// system in force: with v0 == 5 required, adding a required v0 == 7 is expected to fail.
std::string ScriptRun::expectedAdd(const ConstraintPlan& plan) const {
  bool valid = std::isfinite(plan.constant) && plan.priority >= 1.0 && plan.priority <= kRequired;
  for (const TermPlan& term : plan.terms) valid = valid && std::isfinite(term.coefficient);
  if (!valid) return "invalid_argument";
  if (plan.priority < kRequired) return "ok";
  SystemPlan with = plan_;
  with.constraints.push_back(plan);
  return freshAccepts(with) ? "ok" : "UnsatisfiableConstraint";
}

bool ScriptRun::run(const ScriptStep& step) {
  const std::vector<std::string>& w = step.words;
  // There is always a first word in a loaded step, because loadScript() drops empty ones.
  const std::string& op = w[0];
  updated_ = false;
  expected_ = "ok";
  outcome_ = "ok";
  // Shrinking a script takes out adds and leaves the steps that named them:
  // those do nothing.
  if ((op == "dup" || op == "rm" || op == "set" || op == "has") &&
      !known_.contains(std::stoi(w[1]))) {
    return true;
  }
  if (op == "vars") {
    makeVariables(std::stoi(w[1]));
    outcome_ = "ok";
  } else if (op == "reset") {
    // The variables survive a reset, but the ids are forgotten, so later steps naming an old id do
    // nothing until it is added again.
    solver_.reset();
    known_.clear();
    order_.clear();
    plan_.constraints.clear();
    plan_.edits.clear();
    outcome_ = "ok";
  } else if (op == "add") {
    const int id = std::stoi(w[1]);
    // The priority comes before the constant in the script. "add 7 <= 250 -10 2 0 1 1 -1" means v0
    // - v1 - 10 <= 0 at priority 250, with index and coefficient pairs starting at w[6].
    ConstraintPlan plan{{}, number(w[4]), relation(w[2]), number(w[3])};
    const int terms = std::stoi(w[5]);
    for (int k = 0; k < terms; ++k) {
      plan.terms.push_back({std::stoi(w[6 + 2 * k]), number(w[7 + 2 * k])});
    }
    // Judged before the solver call, while plan_ still describes the system without this
    // constraint.
    expected_ = expectedAdd(plan);
    std::optional<Constraint> made;  // none when the constraint cannot be made
    outcome_ = attempt([&] {
      made = makeConstraint(plan, variables_);
      solver_.addConstraint(*made);
    });
    // Recorded even if the solver refused it, so that later steps can still add, remove or query
    // it by id.
    if (made) known_.insert_or_assign(id, Entry{*made, plan});
    if (outcome_ == "ok") {
      order_.push_back(id);
      plan_.constraints.push_back(plan);
    }
  } else if (op == "dup") {
    const int id = std::stoi(w[1]);
    // A known constraint that is not in force, because it was refused or removed, is judged like a
    // new one.
    expected_ =
        indexInForce(id) < order_.size() ? "DuplicateConstraint" : expectedAdd(known_.at(id).plan);
    outcome_ = attempt([&] { solver_.addConstraint(known_.at(id).constraint); });
    if (outcome_ == "ok") {
      order_.push_back(id);
      plan_.constraints.push_back(known_.at(id).plan);
    }
  } else if (op == "rm") {
    const int id = std::stoi(w[1]);
    const std::size_t index = indexInForce(id);
    if (index == order_.size()) expected_ = "UnknownConstraint";
    outcome_ = attempt([&] { solver_.removeConstraint(known_.at(id).constraint); });
    if (outcome_ == "ok") {
      order_.erase(order_.begin() + index);
      plan_.constraints.erase(plan_.constraints.begin() + index);
    }
  } else if (op == "set") {
    const int id = std::stoi(w[1]);
    const double constant = number(w[2]);
    const std::size_t index = indexInForce(id);
    SystemPlan with = plan_;
    if (index == order_.size()) {
      expected_ = "UnknownConstraint";
    } else if (!std::isfinite(constant)) {
      expected_ = "invalid_argument";
    } else {
      // The new constant is tried on the copy. Only a required constraint can make the system
      // unsatisfiable, so optional ones skip the fresh solve.
      with.constraints[index].constant = constant;
      if (with.constraints[index].priority >= kRequired && !freshAccepts(with)) {
        expected_ = "UnsatisfiableConstraint";
      }
    }
    outcome_ = attempt([&] { solver_.setConstant(known_.at(id).constraint, constant); });
    if (outcome_ == "ok") {
      plan_.constraints[index].constant = constant;
      // A later rm and dup takes the plan from known_, so the new constant has to be stored here
      // too.
      known_.at(id).plan.constant = constant;
    }
  } else if (op == "has") {
    const int id = std::stoi(w[1]);
    const bool has = solver_.hasConstraint(known_.at(id).constraint);
    // A wrong answer shows up as an outcome that differs from the expected "ok".
    outcome_ = has == (indexInForce(id) < order_.size()) ? "ok" : "hasConstraint is wrong";
  } else if (op == "edit") {
    const int v = std::stoi(w[1]);
    const double priority = number(w[2]);
    auto it = std::find_if(plan_.edits.begin(), plan_.edits.end(),
                           [v](const EditPlan& e) { return e.variable == v; });
    if (it != plan_.edits.end()) expected_ = "DuplicateEditVariable";
    outcome_ = attempt([&] { solver_.addEditVariable(variables_[v], priority); });
    // Recorded with value 0 until a suggest changes it; a fresh solve of the plan suggests that 0.
    if (outcome_ == "ok") plan_.edits.push_back({v, priority, 0.0});
  } else if (op == "rmedit" || op == "suggest") {
    const int v = std::stoi(w[1]);
    auto it = std::find_if(plan_.edits.begin(), plan_.edits.end(),
                           [v](const EditPlan& e) { return e.variable == v; });
    // rmedit has no value, and the 0 keeps it clear of the finiteness check below.
    const double value = op == "suggest" ? number(w[2]) : 0.0;
    if (it == plan_.edits.end()) {
      expected_ = "UnknownEditVariable";
    } else if (!std::isfinite(value)) {
      expected_ = "invalid_argument";
    }
    outcome_ = attempt([&] {
      if (op == "suggest") {
        solver_.suggestValue(variables_[v], value);
      } else {
        solver_.removeEditVariable(variables_[v]);
      }
    });
    if (outcome_ == "ok") {
      if (op == "suggest") {
        it->value = value;
      } else {
        plan_.edits.erase(it);
      }
    }
  } else if (op == "update") {
    outcome_ = attempt([&] { solver_.updateVariables(); });
    // Set even if the update threw, so the outcome must be checked before the values are used.
    updated_ = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace layout::testing
