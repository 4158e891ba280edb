// The widget's layout on its real views: building the controller's view tree
// with its 23 rows and solving it once, the switch to the idle layout and
// back, and a label position change.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notification_center/ExtensionLoader.h"
#include "widget/PlayerLink.h"
#include "widget/TodayViewController.h"

using widget::decodePlaybackState;
using widget::registerWidgetClasses;
using widget::TodayViewController;

namespace {

constexpr double kWidth = 320;

// The widget's timers go to a run loop that never runs; dropping the loop
// lets go of the controllers they hold.
void installFreshRunLoop() {
  auto clock = std::make_shared<foundation::ManualClock>();
  foundation::Clock::setCurrent(clock);
  foundation::RunLoop::setMain(std::make_shared<foundation::ManualRunLoop>(clock));
}

// Loaded as the host loads it, showing a track, laid out at its fitting height.
std::shared_ptr<TodayViewController> laidOutWidget() {
  auto controller = std::dynamic_pointer_cast<TodayViewController>(
      notification_center::loadExtension(notification_center::defaultExtensionManifestPath()));
  const auto root = controller->view();
  controller->updateWithValues(
      decodePlaybackState(foundation::Data(
          R"({"title": "Intro", "artist": "Band", "album": "Record", "elapsed": "1:23",
              "remaining": "-2:45", "ratio": 0.3})")),
      false, nullptr);
  root->setFrame(appkit::Rect(0, 0, kWidth, root->fittingSize().height));
  root->layoutSubtreeIfNeeded();
  return controller;
}

// Twelve views, their styling, images, 23 rows and every intrinsic-size
// constraint, solved twice (fitting and layout).
void BM_FullBuild(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    installFreshRunLoop();
    state.ResumeTiming();
    const auto controller = laidOutWidget();
    benchmark::DoNotOptimize(controller->views().prevButton->frame());
  }
  installFreshRunLoop();
}
BENCHMARK(BM_FullBuild)->Unit(benchmark::kMicrosecond);

// Two setActive pairs and one layout pass.
void BM_SwitchToIdleAndBack(benchmark::State& state) {
  installFreshRunLoop();
  const auto controller = laidOutWidget();
  for (auto _ : state) {
    for (const bool idle : {true, false}) {
      controller->views().buttonsOnTopConstraint->setActive(idle);
      controller->views().buttonsCenteredConstraint->setActive(idle);
    }
    controller->view()->layoutSubtreeIfNeeded();
    benchmark::DoNotOptimize(controller->views().prevButton->frame());
  }
}
BENCHMARK(BM_SwitchToIdleAndBack);

void BM_LabelPositionConstant(benchmark::State& state) {
  installFreshRunLoop();
  const auto controller = laidOutWidget();
  double constant = 0;
  for (auto _ : state) {
    constant = constant == 0 ? -12.5 : 0;
    controller->views().titlePositionConstraint->setConstant(constant);
    controller->view()->layoutSubtreeIfNeeded();
    benchmark::DoNotOptimize(controller->views().titleLabel->frame());
  }
}
BENCHMARK(BM_LabelPositionConstant);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  registerWidgetClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  foundation::RunLoop::setMain(nullptr);
  return 0;
}
