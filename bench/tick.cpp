// One poll tick of a running widget: the state file read and decoded, the
// values applied, the artwork's modification time asked, and what the tick
// left to lay out and draw. Next to it, the floor: the same system calls done
// bare (as bench/poll_read's BM_BareSystemCalls), measured in the same run,
// so each tick also reports its time as a multiple of the floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QGuiApplication>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notification_center/ExtensionLoader.h"
#include "widget/PlayerLink.h"
#include "widget/TodayViewController.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string stateRecord(const std::string& title, const std::string& elapsed) {
  return R"({"title":")" + title + R"(","artist":"Orchestra of the Age of Enlightenment",)" +
         R"("album":"Concertos and Sinfonias for Strings","elapsed":")" + elapsed +
         R"(","remaining":"-2:03","ratio":0.4534412,"playing":true,"volume":0.8,)" +
         R"("shuffle":false,"repeat":"none","position":102.4})";
}

const std::string kTitle = "Concerto for Strings in G Minor, RV 156: II. Adagio";

// A private runtime directory with the player's container and its files.
struct Container {
  fs::path runtime;
  fs::path dir;
  explicit Container(const std::string& state) {
    const std::string pattern = (fs::temp_directory_path() / "vesk-tick-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    runtime = mkdtemp(name.data());
    mkdir((runtime / "group-containers").c_str(), 0700);
    dir = runtime / "group-containers" / appGroupIdentifier();
    mkdir(dir.c_str(), 0700);
    std::ofstream(dir / "playbackstate.dat") << state;
    std::ofstream(dir / "playbackimage.dat") << std::string(20000, 'x');
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    utimensat(AT_FDCWD, (dir / "playbackimage.dat").c_str(), times, 0);
  }
  ~Container() { fs::remove_all(runtime); }
  void use() const { setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1); }
};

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
    loop->runUntil(1.0);
    settle();
  }
  ~RunningWidget() {
    foundation::RunLoop::setMain(nullptr);
    foundation::Clock::setCurrent(nullptr);
  }
  // What the host does after a change: lay out at the fitting height and draw.
  void settle() {
    const auto root = controller->view();
    window->setFrame(appkit::Rect(0, 0, 320, root->fittingSize().height));
    root->layoutSubtreeIfNeeded();
    appkit::renderViewToImage(*root, 2.0);
  }
  // Views the tick marked for drawing, and whether it left layout to do.
  int dirtyViews() const {
    int count = 0;
    std::function<void(const appkit::View&)> visit = [&](const appkit::View& view) {
      if (view.isHidden()) return;  // not drawn, whatever it is marked
      count += view.needsDisplay() ? 1 : 0;
      for (const auto& subview : view.subviews()) visit(*subview);
    };
    visit(*controller->view());
    return count;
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
double floorSeconds(const Container& container, bool cold) {
  const std::string state = (container.dir / "playbackstate.dat").string();
  const std::string image = (container.dir / "playbackimage.dat").string();
  char buffer[4096];
  auto round = [&] {
    const int fd = ::open(state.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    struct stat info {};
    ::stat(image.c_str(), &info);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(info.st_mtim);
  };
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
  Container container(stateRecord(kTitle, "1:42"));
  const std::string statePath = (container.dir / "playbackstate.dat").string();
  const std::string imagePath = (container.dir / "playbackimage.dat").string();
  char buffer[4096];
  for (auto _ : state) {
    const int fd = ::open(statePath.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    struct stat info {};
    ::stat(imagePath.c_str(), &info);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(info.st_mtim);
  }
}
BENCHMARK(BM_BareSystemCalls);

// Ticks back to back (warm), or each after evicting the caches (cold), each
// against the floor measured the same way. `between` runs untimed after each.
void runTicks(benchmark::State& state, RunningWidget& widget, const Container& container, bool cold,
              const std::function<void()>& between) {
  const double floor = floorSeconds(container, cold);
  int dirty = 0;
  bool needsLayout = false;
  TickTimer timer;
  for (auto _ : state) {
    if (cold) evictCaches();
    timer.time(state, [&] { widget.controller->timer(nullptr); });
    dirty = std::max(dirty, widget.dirtyViews());
    needsLayout = needsLayout || widget.controller->view()->needsLayout();
    between();
  }
  timer.report(state, floor);
  state.counters["views_dirtied"] = dirty;
  state.counters["needs_layout"] = needsLayout;
}

// Nothing in the file changed since the last tick.
void BM_TickUnchanged(benchmark::State& state) {
  Container container(stateRecord(kTitle, "1:42"));
  container.use();
  RunningWidget widget;
  widget.controller->timer(nullptr);
  widget.settle();
  runTicks(state, widget, container, state.range(0) != 0, [] {});
}
BENCHMARK(BM_TickUnchanged)->ArgName("cold")->Arg(0)->Arg(1)->UseManualTime();

// The elapsed time moves on every tick; two containers stand for the
// player's two successive writes.
void BM_TickElapsedChanged(benchmark::State& state) {
  Container first(stateRecord(kTitle, "1:42"));
  Container second(stateRecord(kTitle, "1:43"));
  first.use();
  RunningWidget widget;
  widget.controller->timer(nullptr);
  widget.settle();
  bool flip = false;
  runTicks(state, widget, first, state.range(0) != 0, [&] {
    (flip ? first : second).use();
    flip = !flip;
    widget.settle();
  });
}
BENCHMARK(BM_TickElapsedChanged)->ArgName("cold")->Arg(0)->Arg(1)->UseManualTime();

// A state file of 64 KiB, nearly all title, of text never seen before: Latin
// words, CJK (no spaces at all) or Arabic (right to left).
std::string hugeTitle(int generation, int script = 0) {
  static const char* const cjk[] = {"夜", "に", "駆", "け", "る", "月", "亮", "代",
                                    "表", "我", "的", "心", "봄", "날", "海", "風"};
  static const char* const arabic[] = {"أغنية", "الحب", "طويلة", "جدا", "عن", "الوطن"};
  std::string title;
  for (int word = 0; title.size() < 64 * 1024 - 400; ++word) {
    const int n = word * 7 + generation * 13;
    if (script == 1) {
      title += cjk[n % 16];
      title += cjk[(n / 16 + generation) % 16];
    } else if (script == 2) {
      title += std::string(arabic[n % 6]) + std::to_string(generation) + " ";
    } else {
      title += "Wort" + std::to_string(generation) + "x" + std::to_string(word) + " ";
    }
  }
  return title;
}

void BM_TickHugeTitleArrives(benchmark::State& state) {
  Container container(stateRecord(kTitle, "1:42"));
  container.use();
  RunningWidget widget;
  widget.controller->timer(nullptr);
  widget.settle();
  double worst = 0;
  int generation = 0;
  for (auto _ : state) {
    std::ofstream(container.dir / "playbackstate.dat", std::ios::trunc)
        << stateRecord(hugeTitle(++generation, static_cast<int>(state.range(0))), "1:42");
    const auto start = Clock::now();
    widget.controller->timer(nullptr);
    widget.settle();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
  }
  state.counters["worst_ms"] = worst * 1e3;
  state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_TickHugeTitleArrives)
    ->ArgName("script")  // 0 Latin, 1 CJK, 2 Arabic
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_TickHugeTitleUnchanged(benchmark::State& state) {
  Container huge(stateRecord(hugeTitle(0), "1:42"));
  huge.use();
  RunningWidget widget;
  widget.controller->timer(nullptr);
  widget.settle();
  for (auto _ : state) {
    widget.controller->timer(nullptr);
    benchmark::DoNotOptimize(widget.controller->titleLabel.get());
  }
  state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_TickHugeTitleUnchanged)->Unit(benchmark::kMicrosecond);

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
