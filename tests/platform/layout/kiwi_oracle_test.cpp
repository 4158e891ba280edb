// Random systems solved by us and by kiwisolver (Debian's python3-kiwisolver),
// which weighs priorities numerically. With few constraints per level and
// levels a thousandfold apart, its weighting orders them as ours does, so the
// two must agree.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RandomSystem.h"
#include "platform/layout/Solver.h"

namespace layout::testing {
namespace {

// Checks the solver against an independent one by running random systems through both. The systems
// are written to a text file in a private folder, a Python script solves them all in one run, and
// its output is parsed back into one result per system, in the same order. The first test compares
// values, which works where the optimum is unique; the second compares the violation reached at
// each level, which also works where optima tie. An oracle that cannot run is a test failure, not
// a skip.
constexpr const char* kPython = "/usr/bin/python3";
constexpr double kPin = 10.0;
const std::vector<double> kOptionalLevels = {250.0, 750.0};
// kiwi strengths for our levels: each a thousand times the one below.
const std::map<double, std::string> kKiwiStrength = {
    {kPin, "1"}, {250.0, "1000"}, {750.0, "1000000"}, {kRequired, "required"}};

std::filesystem::path oracleScript() {
  // The variable wins over the path recorded at compile time, which may be relative or no longer
  // exist where the test runs.
  if (const char* root = std::getenv("VESK_SOURCE_DIR")) {
    return std::filesystem::path(root) / "tests/platform/layout/kiwi_oracle.py";
  }
  return std::filesystem::path(__FILE__).parent_path() / "kiwi_oracle.py";
}

void writeSystem(std::ostream& out, const SystemPlan& plan) {
  // Seventeen significant digits bring a double back bit for bit; the default six would hand kiwi
  // a slightly different system.
  out.precision(17);
  out << "system " << plan.variableCount << '\n';
  for (const ConstraintPlan& c : plan.constraints) {
    // After the relation come strength, constant, term count and variable-coefficient pairs: 2*v0
    // + v1 - 30 at 750 ends in "1000000 -30 2 0 2 1 1". `at` throws for a priority that has no
    // strength in the map.
    out << "c " << relationText(c.relation) << ' ' << kKiwiStrength.at(c.priority) << ' '
        << c.constant << ' ' << c.terms.size();
    for (const TermPlan& t : c.terms) out << ' ' << t.variable << ' ' << t.coefficient;
    out << '\n';
  }
  for (const EditPlan& e : plan.edits) {
    out << "e " << e.variable << ' ' << kKiwiStrength.at(e.priority) << ' ' << e.value << '\n';
  }
  out << "end\n";
}

// kiwi's values for each system (none where kiwi refused it). Records a test
// failure, and returns none, when the oracle cannot run.
std::optional<std::vector<std::optional<std::vector<double>>>> solveWithKiwi(
    const std::vector<SystemPlan>& systems) {
  // The outer optional is empty when the oracle could not run, an inner one when kiwi refused that
  // system; callers must test both before reading values.
  if (access(kPython, X_OK) != 0) {
    ADD_FAILURE() << kPython << " is missing: run scripts/setup, which installs Debian's python3 "
                  << "and python3-kiwisolver for the layout oracle tests";
    return std::nullopt;
  }
  const std::filesystem::path script = oracleScript();
  if (!std::filesystem::exists(script)) {
    ADD_FAILURE() << "the oracle script " << script << " is missing";
    return std::nullopt;
  }
  // A folder of our own: a fixed name in the shared temporary folder could be
  // a link someone else put there.
  std::string folder = (std::filesystem::temp_directory_path() / "vesk_layout_oracle_XXXXXX");
  // `mkdtemp` replaces the X's in place, so from here on `folder` holds the real name.
  if (!mkdtemp(folder.data())) {
    ADD_FAILURE() << "cannot make a private folder for the oracle's input: "
                  << std::strerror(errno);
    return std::nullopt;
  }
  const std::filesystem::path input = std::filesystem::path(folder) / "systems.txt";
  {
    // The inner scope closes the file, which flushes it before the script reads it.
    std::ofstream out(input);
    for (const SystemPlan& plan : systems) writeSystem(out, plan);
  }
  // Quotes keep paths with spaces whole, and 2>&1 brings Python's error text into `output` for the
  // failure message.
  const std::string command =
      std::string(kPython) + " '" + script.string() + "' '" + input.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // `pclose` waits for the script to end, so it follows reading to the end of the output. A pipe
  // that never opened counts as -1 and takes the same failure path.
  const int status = pipe ? pclose(pipe) : -1;
  // Comes before the status check so that a failed run leaves no folder behind either.
  std::filesystem::remove_all(folder);
  if (status != 0) {
    ADD_FAILURE() << "the kiwisolver oracle failed (exit status " << status
                  << "); run scripts/setup, which installs python3-kiwisolver for " << kPython
                  << ". Its output:\n"
                  << output;
    return std::nullopt;
  }

  std::vector<std::optional<std::vector<double>>> results;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    // Lines starting with any other word are passed over, as warnings from Python may be mixed in.
    if (kind == "values") {
      std::vector<double> values;
      for (double v; words >> v;) values.push_back(v);
      results.push_back(values);
    } else if (kind == "error") {
      results.push_back(std::nullopt);
    }
  }
  // Both tests index the results by system number, so a missing or extra answer would pair systems
  // with the wrong values or read past the end.
  if (results.size() != systems.size()) {
    ADD_FAILURE() << "the oracle answered " << results.size() << " of " << systems.size()
                  << " systems:\n"
                  << output;
    return std::nullopt;
  }
  return results;
}

std::string dump(const SystemPlan& plan) {
  std::ostringstream out;
  for (const ConstraintPlan& c : plan.constraints) out << "  " << describe(c) << '\n';
  for (const EditPlan& e : plan.edits) {
    out << "  edit v" << e.variable << " @" << e.priority << " -> " << e.value << '\n';
  }
  return out.str();
}

std::vector<SystemPlan> randomSystems(unsigned seed, Coefficients coefficients, int count) {
  // One generator makes the whole list, so system i depends on the draws before it; a failing
  // index can be reproduced with the same seed and arguments.
  SystemGenerator generator(seed, coefficients);
  std::vector<SystemPlan> systems;
  for (int i = 0; i < count; ++i)
    systems.push_back(generator.system(2, 12, kOptionalLevels, 3, kPin));
  return systems;
}

void expectRequiredHold(const SystemPlan& plan, const std::vector<double>& values, const char* who,
                        int index) {
  for (const ConstraintPlan& c : plan.constraints) {
    if (c.priority == kRequired) {
      EXPECT_LE(violation(c, values), 1e-6) << who << ", system " << index << ": " << describe(c);
    }
  }
}

TEST(KiwiOracle, AgreesOnTheUniqueSolutionsOfRandomSystems) {
  const std::vector<SystemPlan> systems = randomSystems(20240601, Coefficients::Generic, 300);
  const auto kiwi = solveWithKiwi(systems);
  // The failure is already recorded by `solveWithKiwi`, so returning here does not hide it.
  if (!kiwi) return;
  for (std::size_t i = 0; i < systems.size(); ++i) {
    // Must be fatal: the lines below dereference this result.
    ASSERT_TRUE((*kiwi)[i].has_value()) << "kiwi refused feasible system " << i << ":\n"
                                        << dump(systems[i]);
    const std::vector<double> ours = solveFresh(systems[i]);
    const std::vector<double>& theirs = *(*kiwi)[i];
    expectRequiredHold(systems[i], ours, "ours", static_cast<int>(i));
    for (std::size_t v = 0; v < ours.size(); ++v) {
      EXPECT_NEAR(ours[v], theirs[v], 1e-6 * std::max(1.0, std::fabs(theirs[v])))
          << "v" << v << " of system " << i << ":\n"
          << dump(systems[i]);
    }
  }
}

// With unit coefficients optimal solutions may tie, so compare what the
// solutions achieve: the summed violation at each level, highest first.
TEST(KiwiOracle, ReachesTheSameOptimumOnLayoutLikeSystems) {
  const std::vector<SystemPlan> systems = randomSystems(7, Coefficients::Unit, 300);
  const auto kiwi = solveWithKiwi(systems);
  if (!kiwi) return;
  const std::vector<double> levels = {750.0, 250.0, kPin};
  for (std::size_t i = 0; i < systems.size(); ++i) {
    ASSERT_TRUE((*kiwi)[i].has_value()) << "kiwi refused feasible system " << i << ":\n"
                                        << dump(systems[i]);
    const std::vector<double> ours = solveFresh(systems[i]);
    const std::vector<double>& theirs = *(*kiwi)[i];
    // `levels` leaves out the required ones, so a solution that broke a required constraint could
    // otherwise show smaller errors and seem better.
    expectRequiredHold(systems[i], ours, "ours", static_cast<int>(i));
    expectRequiredHold(systems[i], theirs, "kiwi", static_cast<int>(i));
    // Two pulls of one priority to x = 10 and x = 20 show why values may differ: x = 12 gives 2 +
    // 8 and x = 18 gives 8 + 2, both a summed violation of 10.
    const std::vector<double> ourErrors = levelErrors(systems[i], ours, levels);
    const std::vector<double> theirErrors = levelErrors(systems[i], theirs, levels);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      EXPECT_NEAR(ourErrors[k], theirErrors[k], 1e-6 * std::max(1.0, theirErrors[k]))
          << "error at priority " << levels[k] << " of system " << i << ":\n"
          << dump(systems[i]);
    }
  }
}

}  // namespace
}  // namespace layout::testing
