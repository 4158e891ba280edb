// One poll tick of a running widget, as the run loop delivers it: the state
// file read and decoded, the values applied, the artwork's modification time
// asked, and the display cycle after it (layout, and a frame when something
// changed). Next to it, the floor: the same system calls done bare (as
// bench/poll_read's BM_BareSystemCalls), measured in the same run, so each
// tick also reports its time as a multiple of the floor. Counters say what a
// tick left to draw and how many frames and layer bitmaps it cost.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>

#include <QGuiApplication>

#include "bench/BareSystemCalls.h"
#include "bench/PlayerContainer.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notification_center/ExtensionLoader.h"
#include "platform/quartz/Compositor.h"
#include "platform/quartz/Layer.h"
#include "widget/PlayerLink.h"
#include "widget/TodayViewController.h"

using bench::BareSystemCalls;
using bench::PlayerContainer;

using widget::registerWidgetClasses;
using widget::TodayViewController;

namespace {

using Clock = std::chrono::steady_clock;

// The widget loaded as the host loads it, in a 320-point window, after its
// first second (startScrolling has run), laid out and drawn once.
struct RunningWidget {
  std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
  std::shared_ptr<foundation::ManualRunLoop> loop =
      std::make_shared<foundation::ManualRunLoop>(clock);
  std::shared_ptr<TodayViewController> controller;
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();

  RunningWidget() {
    foundation::Clock::setCurrent(clock);
    foundation::RunLoop::setMain(loop);
    controller = std::dynamic_pointer_cast<TodayViewController>(
        notification_center::loadExtension(notification_center::defaultExtensionManifestPath()));
    window->setContentView(controller->view());
    window->setBackingScaleFactor(2.0);
    settle();
    // Past startScrolling and the passes it began: the widget at rest.
    loop->runUntil(60.0);
    settle();
  }
  ~RunningWidget() {
    foundation::RunLoop::setMain(nullptr);
    foundation::Clock::setCurrent(nullptr);
  }
  // What the host does after a change: the height the content needs, and a frame.
  void settle() {
    window->setFrame(appkit::Rect(0, 0, 320, controller->view()->fittingSize().height));
    clock->advance(0.05);
    window->displayIfNeeded();
  }
  // Half a second after the last one, as the run loop delivers it, with the
  // display cycle after it.
  void tick() {
    foundation::RunLoop::deliver([this] { controller->timer(nullptr); });
  }
  // What a poll leaves for the display cycle: layers to draw, and the area
  // of them, in square points.
  std::pair<int, double> probe() {
    clock->advance(0.5);
    controller->timer(nullptr);
    int layers = 0;
    double area = 0;
    std::function<void(quartz::Layer&)> visit = [&](quartz::Layer& layer) {
      if (layer.needsDisplay()) {
        ++layers;
        area += layer.needsDisplayRect().width() * layer.needsDisplayRect().height();
      }
      for (const auto& sublayer : layer.sublayers()) visit(*sublayer);
    };
    visit(*controller->view()->layer());
    window->displayIfNeeded();
    return {layers, area};
  }
};

double peakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Evicts the CPU caches, as half a second of other programs does between two
// real ticks.
void evictCaches() {
  static std::vector<char> junk(16 << 20);
  for (std::size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<char>(junk[i] + 1);
  benchmark::ClobberMemory();
}

// Seconds per round of the bare open, read, close and stat: the best of a
// few batches, warm, or each round alone after evicting the caches.
double floorSeconds(const PlayerContainer& container, bool cold) {
  BareSystemCalls calls(container.statePath(), container.imagePath());
  auto round = [&] { calls.round(); };
  const int rounds = cold ? 2000 : 20000;
  double best = 1e9;
  for (int batch = 0; batch < 5; ++batch) {
    double total = 0;
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
      if (cold) {
        evictCaches();
        start = Clock::now();
      }
      round();
      if (cold) total += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (!cold) total = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::min(best, total / rounds);
  }
  return best;
}

// Each tick is timed alone (manual time), so what the host does between
// ticks stays out of the figure.
struct TickTimer {
  double total = 0;
  template <class F>
  void time(benchmark::State& state, F&& tick) {
    const auto start = Clock::now();
    tick();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  void report(benchmark::State& state, double floor) const {
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = total / static_cast<double>(state.iterations()) / floor;
  }
};

// The floor itself, as a benchmark of its own.
void BM_BareSystemCalls(benchmark::State& state) {
  PlayerContainer container;
  const std::string statePath = container.statePath();
  const std::string imagePath = container.imagePath();
  BareSystemCalls calls(statePath, imagePath);
  for (auto _ : state) calls.round();
}
BENCHMARK(BM_BareSystemCalls);

// Ticks half a second apart back to back (warm), or each after evicting the
// caches (cold), against the floor measured the same way. `between` runs
// untimed after each tick.
void runTicks(benchmark::State& state, RunningWidget& widget, const PlayerContainer& container,
              bool cold, const std::function<void()>& between) {
  const double floor = floorSeconds(container, cold);
  between();
  const auto [layers, area] = widget.probe();
  const auto frames = widget.window->framesProduced();
  const auto bitmaps = quartz::Compositor::rasterizations();
  TickTimer timer;
  for (auto _ : state) {
    widget.clock->advance(0.5);
    if (cold) evictCaches();
    timer.time(state, [&] { widget.tick(); });
    between();
  }
  timer.report(state, floor);
  const double ticks = static_cast<double>(state.iterations());
  state.counters["layers_to_draw"] = layers;
  state.counters["area_to_draw_pt2"] = area;
  state.counters["frames_per_tick"] =
      static_cast<double>(widget.window->framesProduced() - frames) / ticks;
  state.counters["bitmaps_per_tick"] =
      static_cast<double>(quartz::Compositor::rasterizations() - bitmaps) / ticks;
}

// Nothing in the file changed since the last tick.
void BM_TickUnchanged(benchmark::State& state) {
  PlayerContainer container;
  RunningWidget widget;
  runTicks(state, widget, container, state.range(0) != 0, [] {});
}
BENCHMARK(BM_TickUnchanged)->ArgName("cold")->Arg(0)->Arg(1)->UseManualTime();

// The elapsed time moves on every tick; two containers stand for the
// player's two successive writes.
void BM_TickElapsedChanged(benchmark::State& state) {
  PlayerContainer first;
  PlayerContainer second(PlayerContainer::record(PlayerContainer::kTitle, "1:43"));
  first.use();
  RunningWidget widget;
  bool flip = false;
  runTicks(state, widget, first, state.range(0) != 0, [&] {
    (flip ? first : second).use();
    flip = !flip;
  });
}
BENCHMARK(BM_TickElapsedChanged)->ArgName("cold")->Arg(0)->Arg(1)->UseManualTime();

// A state file of about `bytes`, nearly all title, of text never seen
// before: Latin words, CJK (no spaces at all), Arabic (right to left), or
// both directions mixed, a few words of each in turn.
std::string hugeTitle(int generation, int script = 0, std::size_t bytes = 64 * 1024) {
  static const char* const cjk[] = {"夜", "に", "駆", "け", "る", "月", "亮", "代",
                                    "表", "我", "的", "心", "봄", "날", "海", "風"};
  static const char* const arabic[] = {"أغنية", "الحب", "طويلة", "جدا", "عن", "الوطن"};
  std::string title;
  for (int word = 0; title.size() < bytes - 400; ++word) {
    const int n = word * 7 + generation * 13;
    if (script == 1) {
      title += cjk[n % 16];
      title += cjk[(n / 16 + generation) % 16];
    } else if (script == 2) {
      title += std::string(arabic[n % 6]) + std::to_string(generation) + " ";
    } else if (script == 3 && word % 5 < 2) {
      title += std::string(arabic[n % 6]) + " ";
    } else {
      title += "Wort" + std::to_string(generation) + "x" + std::to_string(word) + " ";
    }
  }
  return title;
}

void BM_TickHugeTitleArrives(benchmark::State& state) {
  PlayerContainer container;
  RunningWidget widget;
  double worst = 0;
  int generation = 0;
  const auto bytes = static_cast<std::size_t>(state.range(1)) * 1024;
  for (auto _ : state) {
    std::ofstream(container.statePath(), std::ios::trunc) << PlayerContainer::record(
        hugeTitle(++generation, static_cast<int>(state.range(0)), bytes), "1:42");
    widget.clock->advance(0.5);
    const auto start = Clock::now();
    widget.tick();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  state.counters["worst_ms"] = worst * 1e3;
  // The evicting buffer of the cold runs counts here too: run alone to read it.
  state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_TickHugeTitleArrives)
    ->ArgNames({"script", "KiB"})  // 0 Latin, 1 CJK, 2 Arabic, 3 mixed directions
    ->Args({0, 64})
    ->Args({1, 64})
    ->Args({2, 64})
    ->Args({3, 32})
    ->Args({3, 64})
    ->Args({0, 900})
    ->Args({3, 900})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_TickHugeTitleUnchanged(benchmark::State& state) {
  PlayerContainer huge(PlayerContainer::record(hugeTitle(0), "1:42"));
  RunningWidget widget;
  TickTimer timer;
  for (auto _ : state) {
    widget.clock->advance(0.5);
    timer.time(state, [&] { widget.tick(); });
  }
  state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_TickHugeTitleUnchanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One animation frame while a huge title passes (Latin or mixed, 64 or
// 900 KiB): its layer is far above the compositor's bitmap bound, so it is
// drawn directly, only what shows; each frame is a whole device pixel on.
void BM_HugeTitlePassFrame(benchmark::State& state) {
  PlayerContainer huge(
      PlayerContainer::record(hugeTitle(0, static_cast<int>(state.range(0)),
                                        static_cast<std::size_t>(state.range(1)) * 1024),
                              "1:42"));
  RunningWidget widget;
  widget.controller->startScrolling(nullptr);  // a pass of some hours begins
  const auto frames = widget.window->framesProduced();
  TickTimer timer;
  double worst = 0;
  for (auto _ : state) {
    widget.clock->advance(1.0 / 40.0);
    const auto start = Clock::now();
    timer.time(state, [&] { widget.window->displayIfNeeded(); });
    worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["frames"] = static_cast<double>(widget.window->framesProduced() - frames);
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_HugeTitlePassFrame)
    ->ArgNames({"script", "KiB"})
    ->Args({0, 64})
    ->Args({3, 64})
    ->Args({3, 900})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  registerWidgetClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
