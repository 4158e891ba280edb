// What opening a URL through the desktop costs, with a handler that does
// nothing (/bin/true) registered in a private XDG tree: the open call alone
// (what the main thread pays: the handler's lookup and the queueing; the
// launch runs on the launcher's worker), the round trip until the handler has
// exited and been reaped (which bounds how fast the queue drains), and the
// bare GIO launch with a blocking wait as the floor of the round trip.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "platform/appkit/SchemeHandlerLauncher.h"
#include "platform/appkit/Workspace.h"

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
