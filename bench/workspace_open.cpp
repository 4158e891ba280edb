// What opening a URL through the desktop costs, with a handler that does
// nothing (/bin/true) registered in a private XDG tree: the open call alone
// (what the main thread pays: the handler's lookup and the queueing; the
// launch runs on the launcher's worker), the round trip until the handler has
// exited and been reaped (which bounds how fast the queue drains), and the
// bare GIO launch with a blocking wait as the floor of the round trip.
// Then a slider's drag against a handler that takes 40 ms, as a player's
// command client may: how long after the release the last seek reaches the
// handler, and whether every next of a burst arrives.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <utility>
#include <vector>

#include "platform/appkit/desktop/SchemeHandlerLauncher.h"
#include "platform/appkit/desktop/Workspace.h"

#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#pragma pop_macro("signals")

namespace {

// Lets the workspace's queue run until every handler it started has ended and
// been reaped, then gives GIO's leftovers on the main context their turn.
void drain() {
  appkit::SchemeHandlerLauncher::sharedLauncher().waitUntilIdle();
  QCoreApplication::processEvents();
}

const foundation::URL kURL = *foundation::URL::URLWithString("vesk://seek?0.500000");

bool open() {
  return appkit::Workspace::sharedWorkspace()->openURLs(
      {kURL}, std::nullopt, appkit::kWorkspaceLaunchWithoutActivation, nullptr, nullptr);
}

void BM_OpenCall(benchmark::State& state) {
  for (auto _ : state) {
    if (!open()) state.SkipWithError("no handler");
    state.PauseTiming();
    drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenCall)->Unit(benchmark::kMillisecond);

void BM_OpenUntilHandlerExited(benchmark::State& state) {
  for (auto _ : state) {
    if (!open()) state.SkipWithError("no handler");
    drain();
  }
}
BENCHMARK(BM_OpenUntilHandlerExited)->Unit(benchmark::kMillisecond);

void BM_BurstOf30UntilAllExited(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) open();
    drain();
  }
}
BENCHMARK(BM_BurstOf30UntilAllExited)->Unit(benchmark::kMillisecond);

void BM_BareGioLaunchAndWait(benchmark::State& state) {
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme("vesk");
  if (!handler) {
    state.SkipWithError("no handler");
    return;
  }
  std::string uri = kURL.absoluteString();
  for (auto _ : state) {
    GAppLaunchContext* context = g_app_launch_context_new();
    g_app_launch_context_unsetenv(context, "DESKTOP_STARTUP_ID");
    GList uris{uri.data(), nullptr, nullptr};
    GPid pid = 0;
    g_desktop_app_info_launch_uris_as_manager(
        G_DESKTOP_APP_INFO(handler), &uris, context,
        GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
        [](GDesktopAppInfo*, GPid child, gpointer data) { *static_cast<GPid*>(data) = child; },
        &pid, nullptr);
    if (pid > 0) waitpid(pid, nullptr, 0);
    g_object_unref(context);
  }
  g_object_unref(handler);
}
BENCHMARK(BM_BareGioLaunchAndWait)->Unit(benchmark::kMillisecond);

// The slow handler's record: when each launch started (CLOCK_REALTIME, ns) and
// its URL, one to a line.
QString slowRecord;
constexpr char kSlowHandler[] = "vesk-bench-slow";

bool openSlow(const std::string& url) {
  return appkit::Workspace::sharedWorkspace()->openURLs(
      {*foundation::URL::URLWithString(url)}, std::string(kSlowHandler),
      appkit::kWorkspaceLaunchWithoutActivation, nullptr, nullptr);
}

std::vector<std::pair<std::int64_t, std::string>> slowArrivals() {
  QFile file(slowRecord);
  std::vector<std::pair<std::int64_t, std::string>> arrivals;
  if (!file.open(QIODevice::ReadOnly)) return arrivals;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const auto space = line.indexOf(' ');
    if (space > 0)
      arrivals.emplace_back(line.left(space).toLongLong(), line.mid(space + 1).toStdString());
  }
  return arrivals;
}

std::int64_t realtimeNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// 180 seeks 1/60 s apart, as a 3-second drag sends them.
void BM_DragOf180SeeksWith40msHandler(benchmark::State& state) {
  double lateness = 0;
  double delivered = 0;
  for (auto _ : state) {
    QFile::remove(slowRecord);
    const auto start = std::chrono::steady_clock::now();
    std::string last;
    for (int step = 0; step < 180; ++step) {
      std::this_thread::sleep_until(start + step * std::chrono::microseconds(16667));
      last = "vesk://seek?" + std::to_string(step / 179.0);
      if (!openSlow(last)) state.SkipWithError("no handler");
    }
    const std::int64_t release = realtimeNanoseconds();
    drain();
    const auto arrivals = slowArrivals();
    if (arrivals.empty() || arrivals.back().second != last) {
      state.SkipWithError("the last seek did not arrive last");
      break;
    }
    lateness += double(arrivals.back().first - release) / 1e6;
    delivered += double(arrivals.size());
  }
  state.counters["release_to_last_ms"] =
      benchmark::Counter(lateness, benchmark::Counter::kAvgIterations);
  state.counters["seeks_delivered"] =
      benchmark::Counter(delivered, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DragOf180SeeksWith40msHandler)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BurstOf30NextsWith40msHandler(benchmark::State& state) {
  double delivered = 0;
  for (auto _ : state) {
    QFile::remove(slowRecord);
    for (int i = 0; i < 30; ++i) openSlow("vesk://next");
    drain();
    const auto arrivals = slowArrivals();
    delivered += double(arrivals.size());
    if (arrivals.size() != 30) state.SkipWithError("a next was lost");
  }
  state.counters["nexts_delivered"] =
      benchmark::Counter(delivered, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BurstOf30NextsWith40msHandler)->Unit(benchmark::kMillisecond)->Iterations(3);

bool writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  // GIO reads the XDG directories once, so the private tree is set up first.
  QTemporaryDir tree;
  const QString root = tree.path();
  QDir(root).mkpath("data/applications");
  QDir(root).mkpath("config");
  QDir(root).mkpath("system");
  if (!writeFile(root + "/data/applications/vesk-bench.desktop",
                 "[Desktop Entry]\nType=Application\nName=Bench handler\n"
                 "Exec=/bin/true %u\nMimeType=x-scheme-handler/vesk;\n") ||
      !writeFile(root + "/config/mimeapps.list",
                 "[Default Applications]\nx-scheme-handler/vesk=vesk-bench.desktop\n")) {
    return 1;
  }
  slowRecord = root + "/slow-record";
  const QString slowScript = root + "/slow-handler";
  if (!writeFile(slowScript, "#!/bin/sh\nprintf '%s %s\\n' \"$(date +%s%N)\" \"$1\" >> \"" +
                                 slowRecord.toUtf8() + "\"\nsleep 0.04\n") ||
      !QFile::setPermissions(slowScript, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) ||
      !writeFile(root + "/data/applications/" + kSlowHandler + ".desktop",
                 "[Desktop Entry]\nType=Application\nName=Slow bench handler\nExec=\"" +
                     slowScript.toUtf8() + "\" %u\nNoDisplay=true\n")) {
    return 1;
  }
  setenv("XDG_DATA_HOME", qPrintable(root + "/data"), 1);
  setenv("XDG_CONFIG_HOME", qPrintable(root + "/config"), 1);
  setenv("XDG_DATA_DIRS", qPrintable(root + "/system"), 1);
  setenv("XDG_CONFIG_DIRS", qPrintable(root + "/system"), 1);
  // Measured without a session bus unless one is given, so that GIO does not
  // try to start one for every launch.
  setenv("DBUS_SESSION_BUS_ADDRESS", qPrintable("unix:path=" + root + "/no-bus"), 0);

  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
