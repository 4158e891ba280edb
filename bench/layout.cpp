// The widget's layout on stand-in views: a full build and solve, the switch
// to the idle layout and back, and a label position change.
#include <benchmark/benchmark.h>

#include "tests/platform/appkit/layout_widget_tree.h"

namespace {

using appkit::Rect;
using appkit::standin::WidgetTree;

// Track layout's height at W = 320 for the stand-in sizes.
constexpr double kHeight = 146;

WidgetTree laidOutTree() {
  WidgetTree tree = WidgetTree::make(320);
  tree.root->setFrame(Rect(0, 0, 320, kHeight));
  tree.root->layoutSubtreeIfNeeded();
  return tree;
}

// Twelve views, 23 rows and every intrinsic-size constraint, solved once.
void BM_FullBuild(benchmark::State& state) {
  for (auto _ : state) {
    WidgetTree tree = laidOutTree();
    benchmark::DoNotOptimize(tree.prevButton->frame());
  }
}
BENCHMARK(BM_FullBuild);

// Two setActive pairs and one layout pass.
void BM_SwitchToIdleAndBack(benchmark::State& state) {
  WidgetTree tree = laidOutTree();
  for (auto _ : state) {
    tree.setIdle(true);
    tree.setIdle(false);
    tree.root->layoutSubtreeIfNeeded();
    benchmark::DoNotOptimize(tree.prevButton->frame());
  }
}
BENCHMARK(BM_SwitchToIdleAndBack);

void BM_LabelPositionConstant(benchmark::State& state) {
  WidgetTree tree = laidOutTree();
  double constant = 0;
  for (auto _ : state) {
    constant = constant == 0 ? -12.5 : 0;
    tree.titlePositionConstraint->setConstant(constant);
    tree.root->layoutSubtreeIfNeeded();
    benchmark::DoNotOptimize(tree.titleLabel->frame());
  }
}
BENCHMARK(BM_LabelPositionConstant);

}  // namespace

BENCHMARK_MAIN();
