// Long incremental lives that once went wrong (cases/*.script): after every
// step one solver that lived through the whole script must do what a fresh
// solver given the system then in force does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "RandomSystem.h"
#include "SolverScript.h"

namespace layout::testing {
namespace {

std::string join(const std::vector<double>& values) {
  std::ostringstream out;
  out.precision(12);
  for (double v : values) out << v << ' ';
  return out.str();
}

// Runs the script, checking every step; returns the run as it ended.
ScriptRun replay(const std::string& name, std::vector<double>* lastLevelErrors = nullptr) {
  ScriptRun run;
  for (const ScriptStep& step : loadScript(scriptCase(name))) {
    SCOPED_TRACE(name + ", line " + std::to_string(step.line));
    EXPECT_TRUE(run.run(step)) << "an unknown operation " << step.words[0];
    EXPECT_EQ(run.outcome(), run.expectedOutcome());
    if (!run.updated()) continue;
    const SystemPlan& plan = run.inForce();
    const std::vector<double> ours = run.values();
    for (const ConstraintPlan& c : plan.constraints) {
      if (c.priority == kRequired) {
        EXPECT_LE(violation(c, ours), 1e-9) << describe(c);
      }
    }
    // Unit coefficients let optima tie, so compare what each level achieves.
    const std::vector<double> levels = run.levels();
    const std::vector<double> fresh = solveFresh(plan);
    const std::vector<double> ourErrors = levelErrors(plan, ours, levels);
    const std::vector<double> freshErrors = levelErrors(plan, fresh, levels);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      EXPECT_NEAR(ourErrors[k], freshErrors[k], 1e-9 * std::max(1.0, freshErrors[k]))
          << "at priority " << levels[k] << "; ours " << join(ours) << "fresh " << join(fresh);
    }
    if (lastLevelErrors) *lastLevelErrors = ourErrors;
    if (::testing::Test::HasFailure()) break;
  }
  return run;
}

TEST(LongLife, RemovalAfterManySwitchesIsPlain) {
  const ScriptRun run = replay("F1_internal_error_251ops.script");
  EXPECT_EQ(run.outcome(), "ok");
}

TEST(LongLife, StaysOptimalAtEveryLevel) {
  std::vector<double> errors;
  const ScriptRun run = replay("F2_suboptimal_127ops.script", &errors);
  EXPECT_EQ(run.levels(), (std::vector<double>{999.0, 250.0, 50.0}));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NEAR(errors[0], 0.0, 1e-9);
  EXPECT_NEAR(errors[1], 58.5, 1e-9);
  EXPECT_NEAR(errors[2], 355.0, 1e-9);
  EXPECT_NEAR(run.values()[5], 27.5, 1e-9);
}

TEST(LongLife, RefusesARequiredConstraintThatContradictsOthers) {
  const ScriptRun run = replay("F3_accepts_unsatisfiable_542ops.script");
  EXPECT_EQ(run.outcome(), "UnsatisfiableConstraint");
}

TEST(LongLife, KeepsEveryRequiredConstraintExact) {
  const ScriptRun run = replay("F4_required_violated_1051ops.script");
  EXPECT_EQ(run.outcome(), "ok");
}

// Thirds enter the rows here, so every pivot rounds, and each cycle of the
// toggling used to grow what earlier ones had rounded: by the end a weight
// that is zero read -3.9e-8, past the cut to zero, and the last removal
// found the objective unbounded.
TEST(LongLife, RoundingDoesNotBuildUpOverThousandsOfToggles) {
  const ScriptRun run = replay("toggling_rounding_builds_up_4649ops.script");
  EXPECT_EQ(run.outcome(), "ok");
}

// Two layouts of unit-coefficient constraints with whole constants switched
// back and forth, as a widget does for days: each switch puts one layout in as
// new constraints and takes out some of what the last switches put in (so
// repeated constraints pile up), a constant moves now and then, and values are
// read after one switch in ten. Every variable has a pin at 50 and one of its
// own below, so each system in force has one lexicographic optimum, and a
// fresh solver must land on the same values.
class Soak {
 public:
  explicit Soak(unsigned seed) : random_(seed), variables_(uniform(4, 7)) {
    step({"vars", std::to_string(variables_)});
    for (int v = 0; v < variables_; ++v) {
      add({1000, ">=", 0, {{v, 1}}});
      add({50, "==", -uniform(0, 100), {{v, 1}}});
    }
    for (int v = 1; v < variables_; ++v) add({1000, "<=", 0, {{v - 1, 1}, {v, -1}}});
    for (int v = 0; v < variables_; ++v) add({1 + v, "==", -uniform(0, 100), {{v, 1}}});
    for (std::vector<Template>& layout : layouts_) {
      for (int k = uniform(2, 6); k > 0; --k) layout.push_back(randomTemplate());
    }
  }

  int steps() const { return line_; }

  void switchLayout() {
    std::shuffle(shown_.begin(), shown_.end(), random_);
    std::vector<int> kept;
    for (const int id : shown_) {
      if (uniform(0, 9) < 6) {
        kept.push_back(id);
      } else {
        step({"rm", std::to_string(id)});
      }
    }
    shown_ = kept;
    current_ = 1 - current_;
    for (const Template& t : layouts_[current_]) {
      if (const int id = add(t)) shown_.push_back(id);
    }
    if (uniform(0, 1)) {
      const std::vector<int>& ids = run_.idsInForce();
      const int id = ids[uniform(0, static_cast<int>(ids.size()) - 1)];
      step({"set", std::to_string(id), std::to_string(-uniform(0, 100))});
    }
    if (uniform(0, 9) == 0) step({"update"});
  }

 private:
  struct Template {
    int priority;
    const char* relation;
    int constant;
    std::vector<std::pair<int, int>> terms;
  };

  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  Template randomTemplate() {
    static const char* const kRelations[] = {"<=", "==", ">="};
    static const int kPriorities[] = {1000, 999, 750, 250};
    std::vector<int> chosen;
    for (int v = 0; v < variables_; ++v) chosen.push_back(v);
    std::shuffle(chosen.begin(), chosen.end(), random_);
    Template t{kPriorities[uniform(0, 3)], kRelations[uniform(0, 2)], uniform(-100, 20), {}};
    for (int k = uniform(1, 3); k > 0; --k) {
      t.terms.push_back({chosen[k - 1], uniform(0, 1) ? 1 : -1});
    }
    return t;
  }

  // Adds a new constraint made from `t`; returns its id, or 0 when it was refused.
  int add(const Template& t) {
    const int id = nextId_++;
    std::vector<std::string> words = {"add",
                                      std::to_string(id),
                                      t.relation,
                                      std::to_string(t.priority),
                                      std::to_string(t.constant),
                                      std::to_string(t.terms.size())};
    for (const auto& [variable, coefficient] : t.terms) {
      words.push_back(std::to_string(variable));
      words.push_back(std::to_string(coefficient));
    }
    step(words);
    return run_.outcome() == "ok" ? id : 0;
  }

  void step(std::vector<std::string> words) {
    const ScriptStep step{++line_, std::move(words)};
    run_.run(step);
    ASSERT_EQ(run_.outcome(), run_.expectedOutcome()) << "at step " << line_;
    if (!run_.updated()) return;
    const std::vector<double> ours = run_.values();
    const std::vector<double> fresh = solveFresh(run_.inForce());
    for (std::size_t v = 0; v < fresh.size(); ++v) {
      ASSERT_NEAR(ours[v], fresh[v], 1e-9) << "v" << v << " at step " << line_;
    }
  }

  std::mt19937 random_;
  int variables_;
  ScriptRun run_;
  std::vector<Template> layouts_[2];
  std::vector<int> shown_;  // the ids of constraints in force that switches put in
  int current_ = 1;
  int nextId_ = 1;
  int line_ = 0;
};

// A soak's size, from the environment when a longer one is run by hand:
// VESK_LAYOUT_SOAK_FIRST (the first seed), VESK_LAYOUT_SOAK_SEEDS (how many)
// and VESK_LAYOUT_SOAK_SWITCHES (for each seed).
int soakSize(const char* name, int suiteSize) {
  const char* value = std::getenv(name);
  return value ? std::atoi(value) : suiteSize;
}

// The seeds take in one (193) on which the solver that caught rows up lazily broke.
TEST(LongLife, ThousandsOfSwitchesMatchAFreshSolve) {
  const unsigned first = soakSize("VESK_LAYOUT_SOAK_FIRST", 190);
  const int seeds = soakSize("VESK_LAYOUT_SOAK_SEEDS", 10);
  const int switches = soakSize("VESK_LAYOUT_SOAK_SWITCHES", 1000);
  long steps = 0;
  for (unsigned seed = first; seed < first + seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Soak soak(seed);
    for (int i = 0; i < switches && !::testing::Test::HasFatalFailure(); ++i) soak.switchLayout();
    if (::testing::Test::HasFatalFailure()) return;
    steps += soak.steps();
  }
  std::printf("%d seeds of %d switches: %ld steps, all as a fresh solver has them\n", seeds,
              switches, steps);
}

}  // namespace
}  // namespace layout::testing
