// vesk-today: shows the Vesk player's now-playing widget in a small window of
// its own, as the desktop's Today view would, or renders it without one.

#include <locale.h>
#include <malloc.h>
#include <signal.h>

#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Autostart.h"
#include "host/DisplayPlatform.h"
#include "host/FontConfigWarmUp.h"
#include "host/HandOverReply.h"
#include "host/HeadlessRun.h"
#include "host/HostOptions.h"
#include "host/SingleInstance.h"
#include "host/WindowedRun.h"
#include "platform/appkit/desktop/SchemeHandlerLauncher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SignalNotifier.h"
#include "platform/notification_center/ExtensionLoader.h"
#include "widget/TodayViewController.h"

namespace {

constexpr char kProgram[] = "vesk-today";

bool hasEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

int run(int argc, char** argv, const host::HostOptions& options) {
  // Artwork is decoded through buffers of megabytes. After the first such free
  // glibc raises its mmap threshold and keeps later ones in the heap, where
  // they fragment and a long run's memory creeps up; a fixed threshold hands
  // every large buffer back to the system when it is freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // The worker threads allocate little and seldom; each would get an arena
  // of its own, whose freed memory the main thread never reuses. One arena
  // for all keeps what fontconfig's set-up and the decodes leave in one place.
  mallopt(M_ARENA_MAX, 1);
  if (options.headless()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else if (!hasEnvironment("DISPLAY") && !hasEnvironment("WAYLAND_DISPLAY") &&
             !hasEnvironment("QT_QPA_PLATFORM")) {
    // Qt would abort; say what to do instead.
    std::cerr << kProgram << ": no display to show the window on; --snapshot and --describe "
              << "run without one\n";
    return 1;
  }
  // One widget a session: a second one hands over to the first before it
  // touches the display. Snapshots and descriptions are never held back.
  std::unique_ptr<host::SingleInstance> instance;
  if (!options.headless()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    instance = host::SingleInstance::claim(runtime ? runtime : "",
                                           std::vector<std::string>(argv + 1, argv + argc));
    switch (instance->outcome()) {
      case host::SingleInstance::Outcome::HandedOver:
        host::reportHandOver(instance->reply(), std::cout, std::cerr);
        return 0;
      case host::SingleInstance::Outcome::NoAnswer:
        std::cerr << kProgram << ": another vesk-today holds " << instance->socketPath()
                  << " but does not answer\n";
        return 1;
      case host::SingleInstance::Outcome::Unguarded:
        if (!instance->problem().empty())
          std::cerr << kProgram << ": " << instance->problem() << '\n';
        break;
      case host::SingleInstance::Outcome::First:
        break;
    }
  }
  // The platform goes to Qt as its own -platform argument, not through the
  // environment: the handlers the widget starts inherit the user's.
  std::vector<char*> qtArguments(argv, argv + argc);
  std::string platformArgument = "-platform";
  std::string platform = host::preferredPlatform(std::getenv).value_or("");
  if (!options.headless() && !platform.empty()) {
    qtArguments.push_back(platformArgument.data());
    qtArguments.push_back(platform.data());
  }
  int qtArgumentCount = int(qtArguments.size());
  qtArguments.push_back(nullptr);
  // A second of play changes a few labels. Sent with their requests, those
  // pixels need none of the round trip that Qt's MIT-SHM path makes before
  // each frame, to learn that the X server has read the last one.
  const bool sharedMemoryChosen = hasEnvironment("QT_XCB_NO_MITSHM");
  if (!sharedMemoryChosen) setenv("QT_XCB_NO_MITSHM", "1", 1);
  // The locale first, as Qt sets it: fontconfig reads it while it parses its
  // numbers, and a locale changed under that read would be a race.
  setlocale(LC_ALL, "");
  host::FontConfigWarmUp fonts;
  QGuiApplication app(qtArgumentCount, qtArguments.data());
  fonts.finish();
  // Read by Qt as it connected; the programs the widget starts never see it.
  if (!sharedMemoryChosen) unsetenv("QT_XCB_NO_MITSHM");
  QGuiApplication::setApplicationName(kProgram);
  // Wayland names the window's icon and entry by this; X11 desktops read it too.
  QGuiApplication::setDesktopFileName(kProgram);
  widget::registerWidgetClasses();
  int status = 1;
  try {
    const std::string manifest = notification_center::defaultExtensionManifestPath();
    if (options.headless()) {
      status = host::runHeadless(options, manifest, std::cout, std::cerr);
    } else {
      status = host::runWindowed(options, manifest, std::cerr, instance.get());
    }
  } catch (const std::exception& error) {
    std::cerr << kProgram << ": " << error.what() << '\n';
    status = 1;
  }
  // No handler of the widget's commands outlives it.
  appkit::SchemeHandlerLauncher::stopLaunching();
  // The run loop's timers hold the widget; they go while Qt is still there.
  foundation::RunLoop::setMain(nullptr);
  return status;
}

// --describe-file's caller may ask at once, and SIGUSR1's default would end
// the widget. Run from the program's preinit array, before any library's
// initialiser and long before Qt is up; only the dynamic loader's linking
// comes first. Where nothing describes, the signal is ignored.
void holdDescriptionSignal(int, char**, char**) {
  foundation::SignalNotifier::holdUntilNotified({SIGUSR1});
}
[[gnu::section(".preinit_array"),
  gnu::used]] void (*const holdEarly)(int, char**, char**) = holdDescriptionSignal;

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = host::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::cerr << kProgram << ": " << parsed.error << '\n' << host::hostUsageText();
    return 2;
  }
  switch (parsed.options->action) {
    case host::HostOptions::Action::Help:
      std::cout << host::hostUsageText();
      return 0;
    case host::HostOptions::Action::Version:
      std::cout << kProgram << ' ' << VESK_TODAY_VERSION << '\n';
      return 0;
    case host::HostOptions::Action::Autostart: {
      const host::Autostart entry(host::Autostart::defaultPath());
      return parsed.options->autostart ? entry.turnOnForThisProgram(std::cout, std::cerr)
                                       : entry.turnOff(std::cout, std::cerr);
    }
    case host::HostOptions::Action::Run:
      break;
  }
  return run(argc, argv, *parsed.options);
}
