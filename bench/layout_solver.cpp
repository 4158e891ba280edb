// The constraint solver alone, on a system the size of the widget's (see
// WidgetSystem.h): a full solve, a constant change, the idle switch, and one
// required equality in and out.

#include <benchmark/benchmark.h>

#include "tests/platform/layout/WidgetSystem.h"

namespace {

using layout::Solver;
using layout::testing::WidgetSystem;

void BM_SolveWidgetLayout(benchmark::State& state) {
  const WidgetSystem widget;
  for (auto _ : state) {
    Solver solver;
    widget.install(solver);
    solver.updateVariables();
    benchmark::DoNotOptimize(widget.slider.width.value());
  }
  state.counters["constraints"] = static_cast<double>(widget.constraints.size());
}
BENCHMARK(BM_SolveWidgetLayout);

// What a changed title costs: its position constant back to 0 (after a
// marquee moved it) and the new solution read out.
void BM_SetConstantAndUpdate(benchmark::State& state) {
  const WidgetSystem widget;
  Solver solver;
  widget.install(solver);
  double constant = 0.0;
  for (auto _ : state) {
    constant = constant == 0.0 ? -57.0 : 0.0;
    solver.setConstant(widget.titlePosition, constant);
    solver.updateVariables();
    benchmark::DoNotOptimize(widget.title.x.value());
  }
}
BENCHMARK(BM_SetConstantAndUpdate);

// Switching between the track and the idle layout: rows 22 and 23 in and out.
void BM_SwitchIdleLayout(benchmark::State& state) {
  const WidgetSystem widget;
  Solver solver;
  widget.install(solver);
  bool idle = false;
  for (auto _ : state) {
    idle = !idle;
    widget.setIdle(solver, idle);
    solver.updateVariables();
    benchmark::DoNotOptimize(widget.prev.x.value());
  }
}
BENCHMARK(BM_SwitchIdleLayout);

// Row 22 alone (sliderTop == prevTop, required), added and removed again
// with no solution read in between: the solver's share of setActive.
void BM_AddAndRemoveRequiredEquality(benchmark::State& state) {
  const WidgetSystem widget;
  Solver solver;
  widget.install(solver);
  const layout::Constraint& row = widget.idleRows.front();
  for (auto _ : state) {
    solver.addConstraint(row);
    solver.removeConstraint(row);
  }
}
BENCHMARK(BM_AddAndRemoveRequiredEquality);

}  // namespace

BENCHMARK_MAIN();
