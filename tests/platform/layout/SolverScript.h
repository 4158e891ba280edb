#pragma once

// Replays a script of solver operations on one long-lived solver, keeping
// beside it the system that is in force, so that every step can be compared
// with what a fresh solver makes of that system. One operation a line, `#`
// starts a comment:
//
//   vars N                          variables v0 .. v(N-1), once, first
//   add ID REL PRIO CONST K i c ..  CONST + c·v_i + ... REL 0 at PRIO (K terms)
//   dup ID | rm ID | has ID         add again, remove, hasConstraint
//   set ID CONST                    setConstant
//   edit V PRIO | rmedit V          add or remove an edit variable on v_V
//   suggest V VALUE                 suggestValue
//   update                          updateVariables, then read every v_i
//   reset                           forget everything

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "RandomSystem.h"
#include "platform/layout/Solver.h"

namespace layout::testing {

struct ScriptStep {
  int line = 0;
  std::vector<std::string> words;
};

std::vector<ScriptStep> loadScript(const std::filesystem::path& path);

// A script's cases folder, next to this file.
std::filesystem::path scriptCase(const std::string& name);

class ScriptRun {
 public:
  // What the last step did: "ok", or the name of the exception it threw.
  const std::string& outcome() const { return outcome_; }
  // What it should have done, judged from the system in force and a fresh solver.
  const std::string& expectedOutcome() const { return expected_; }

  // Runs one step; false for a step this runner does not know.
  bool run(const ScriptStep& step);

  bool updated() const { return updated_; }  // the last step was an update
  std::vector<double> values() const { return valuesOf(variables_); }
  const SystemPlan& inForce() const { return plan_; }
  // The ids of the constraints in force, in the order they went in.
  const std::vector<int>& idsInForce() const { return order_; }
  // The optional priorities in force, highest first.
  std::vector<double> levels() const;

 private:
  struct Entry {
    Constraint constraint;
    ConstraintPlan plan;
  };

  void makeVariables(int count);
  std::string attempt(const std::function<void()>& operation);
  std::size_t indexInForce(int id) const;
  std::string expectedAdd(const ConstraintPlan& plan) const;
  static bool freshAccepts(const SystemPlan& plan);

  Solver solver_;
  std::vector<Variable> variables_;
  std::map<int, Entry> known_;  // every constraint the script named, by id
  std::vector<int> order_;      // ids in force, in the order they went in
  SystemPlan plan_;             // the same, in that order, with the edits
  std::string outcome_, expected_;
  bool updated_ = false;
};

}  // namespace layout::testing
