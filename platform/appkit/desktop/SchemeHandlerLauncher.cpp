#include "platform/appkit/desktop/SchemeHandlerLauncher.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>

#include "platform/appkit/desktop/GioLibrary.h"

namespace appkit {

namespace {

// How long handlers that were asked to end (SIGTERM) have before they are made to.
constexpr auto kTermination = std::chrono::milliseconds(500);
// How often children that no thread watches are checked for; there are such
// children only after a thread could not be started.
constexpr auto kUnwatchedCheck = std::chrono::seconds(1);

// Only objects made through GioLibrary exist, so the library is loaded.
struct GObjectRelease {
  void operator()(gpointer object) const {
    if (object) GioLibrary::shared()->objectUnref(object);
  }
};

// Whether the child has ended (reaped now, or gone already).
bool reap(pid_t pid, int options) {
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid, &status, options);
  } while (result < 0 && errno == EINTR);
  return result != 0;
}

// This process, for its handlers to compare their parent with.
pid_t launcherProcess = 0;
// The launcher, once made; stopLaunching() makes none.
std::atomic<SchemeHandlerLauncher*> made{nullptr};

// Runs in the handler between fork and exec, so it may only make system
// calls: the handler is ended when the launcher's thread (which lives as
// long as the process) goes, by a crash or a kill too.
void endWithTheLauncher(gpointer) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != launcherProcess) ::_exit(1);  // it went before the call
}

}  // namespace

struct SchemeHandlerLauncher::Launch {
  std::unique_ptr<GAppInfo, GObjectRelease> handler;
  std::string uri;
  bool activates;
  RepeatedURL repeated;
  // Made on the calling thread with its own copy of the environment.
  std::unique_ptr<GAppLaunchContext, GObjectRelease> context;
};

namespace {
// The handler's environment, taken from the process now, on the calling
// thread: the worker then reads no process environment while it launches, so
// a later setenv anywhere cannot race with it.
std::unique_ptr<GAppLaunchContext, GObjectRelease> launchContext(const GioLibrary& gio,
                                                                 bool activates) {
  std::unique_ptr<GAppLaunchContext, GObjectRelease> context(gio.appLaunchContextNew());
  gchar** environment = gio.getEnviron();
  for (gchar** entry = environment; *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals || equals == *entry) continue;
    const std::string name(*entry, static_cast<std::size_t>(equals - *entry));
    gio.appLaunchContextSetenv(context.get(), name.c_str(), equals + 1);
  }
  gio.strfreev(environment);
  if (!activates) {
    // These tokens are what entitles a new window to come to the front. A plain
    // launch context asks for no startup notification, so GIO adds none back.
    gio.appLaunchContextUnsetenv(context.get(), "DESKTOP_STARTUP_ID");
    gio.appLaunchContextUnsetenv(context.get(), "XDG_ACTIVATION_TOKEN");
  }
  return context;
}
}  // namespace

SchemeHandlerLauncher& SchemeHandlerLauncher::sharedLauncher() {
  static auto* launcher = [] {
    launcherProcess = ::getpid();
    auto* first = new SchemeHandlerLauncher;
    made.store(first);
    return first;
  }();
  return *launcher;
}

void SchemeHandlerLauncher::stopLaunching() {
  if (SchemeHandlerLauncher* launcher = made.load()) launcher->stop();
}

bool SchemeHandlerLauncher::open(const URLOpenRequest& request) {
  // GIO is loaded here, at the first URL opened, not at start.
  const GioLibrary* gio = GioLibrary::shared();
  if (!gio) return false;
  // Looked up at the call, as the association stands when the user acts. A
  // desktop entry is an application description: the same pointer serves as one.
  GAppInfo* handler = request.bundleIdentifier
                          ? reinterpret_cast<GAppInfo*>(gio->desktopAppInfoNew(
                                (*request.bundleIdentifier + ".desktop").c_str()))
                          : gio->appInfoGetDefaultForUriScheme(request.url.scheme().c_str());
  if (!handler) return false;
  auto launch = std::make_unique<Launch>(
      Launch{decltype(Launch::handler)(handler), request.url.absoluteString(), request.activates,
             request.repeated, launchContext(*gio, request.activates)});

  const std::lock_guard lock(mutex_);
  if (stopped_) return false;
  if (!started_) {
    try {
      std::thread([this] { run(); }).detach();
    } catch (const std::system_error&) {
      return false;  // tried again on the next open
    }
    started_ = true;
  }
  // Everything in the queue is still waiting: the worker takes a launch out
  // before it starts it.
  if (!queue_.empty() && replaces(*launch, *queue_.back())) {
    queue_.back() = std::move(launch);
    return true;
  }
  if (launch->repeated != RepeatedURL::Queued) {
    const auto same = std::find_if(queue_.begin(), queue_.end(),
                                   [&](const auto& waiting) { return repeats(*launch, *waiting); });
    if (same != queue_.end()) {
      // A burst of one command leaves one waiting; a toggle pressed twice
      // while its handler waited leaves nothing to do. Different commands
      // keep their order.
      if (launch->repeated == RepeatedURL::Cancels) queue_.erase(same);
      if (queue_.empty() && !busy_) idle_.notify_all();
      return true;
    }
  }
  queue_.push_back(std::move(launch));
  wake_.notify_one();
  return true;
}

bool SchemeHandlerLauncher::supersedes(const std::string& waiting, const std::string& arriving) {
  // The query runs from the first '?' to the fragment, if any.
  const auto split = [](const std::string& url) {
    const auto query = url.find('?');
    const auto fragment = url.find('#', query == std::string::npos ? 0 : query);
    return std::tuple(query, query == std::string::npos ? url : url.substr(0, query),
                      fragment == std::string::npos ? std::string() : url.substr(fragment));
  };
  const auto [waitingQuery, waitingHead, waitingFragment] = split(waiting);
  const auto [arrivingQuery, arrivingHead, arrivingFragment] = split(arriving);
  return waitingQuery != std::string::npos && arrivingQuery != std::string::npos &&
         waitingHead == arrivingHead && waitingFragment == arrivingFragment;
}

bool SchemeHandlerLauncher::replaces(const Launch& arriving, const Launch& waiting) {
  // The same handler, asked the same way: only then is the newer URL all that
  // the handler would have been told.
  return arriving.activates == waiting.activates &&
         GioLibrary::shared()->appInfoEqual(arriving.handler.get(), waiting.handler.get()) &&
         supersedes(waiting.uri, arriving.uri);
}

bool SchemeHandlerLauncher::repeats(const Launch& arriving, const Launch& waiting) {
  return arriving.uri == waiting.uri && arriving.activates == waiting.activates &&
         arriving.repeated == waiting.repeated &&
         GioLibrary::shared()->appInfoEqual(arriving.handler.get(), waiting.handler.get());
}

void SchemeHandlerLauncher::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

bool SchemeHandlerLauncher::awaitedRunning() const {
  return std::any_of(running_.begin(), running_.end(),
                     [this](const Handler& handler) { return handler.launch == awaited_; });
}

void SchemeHandlerLauncher::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Work is a URL waiting and room for one more handler.
    const auto hasWork = [this] {
      return !queue_.empty() && running_.size() + unwatched_.size() < kMostHandlers;
    };
    if (unwatched_.empty()) {
      wake_.wait(lock, hasWork);
    } else {
      wake_.wait_for(lock, kUnwatchedCheck, hasWork);
      reapUnwatched();
      if (!hasWork()) continue;
    }
    std::unique_ptr<Launch> launch = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    awaited_ = ++launches_;

    lock.unlock();
    const std::vector<pid_t> children = start(*launch);
    launch.reset();
    lock.lock();

    for (const pid_t child : children) {
      if (!watch(child)) unwatched_.push_back(child);
    }
    // Launched as the process ends: not one is to stay.
    if (stopped_) signalHandlers(SIGTERM);
    // A launch that failed or went over D-Bus leaves no child: then at once.
    wake_.wait_for(lock, kPatience, [this] { return !awaitedRunning(); });
    awaited_ = 0;
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

void SchemeHandlerLauncher::stop() {
  std::unique_lock lock(mutex_);
  stopped_ = true;
  queue_.clear();
  idle_.notify_all();
  // The last command's handler may still be on its way to the player.
  auto graceEnd = std::chrono::steady_clock::now();
  for (const Handler& handler : running_)
    graceEnd = std::max(graceEnd, handler.started + kPatience);
  const auto none = [this] { return running_.empty() && unwatched_.empty(); };
  ended_.wait_until(lock, graceEnd, none);
  if (none()) return;
  signalHandlers(SIGTERM);
  ended_.wait_for(lock, kTermination, none);
  signalHandlers(SIGKILL);
}

void SchemeHandlerLauncher::signalHandlers(int signal) {
  reapUnwatched();
  for (const Handler& handler : running_) ::kill(handler.pid, signal);
  for (const pid_t pid : unwatched_) ::kill(pid, signal);
}

std::vector<pid_t> SchemeHandlerLauncher::start(const Launch& launch) {
  const GioLibrary& gio = *GioLibrary::shared();
  GAppLaunchContext* context = launch.context.get();
  GList uris{const_cast<char*>(launch.uri.c_str()), nullptr, nullptr};

  if (!gio.isDesktopAppInfo(launch.handler.get())) {
    gio.appInfoLaunchUris(launch.handler.get(), &uris, context, nullptr);
    return {};
  }
  std::vector<pid_t> children;
  children.reserve(1);  // one URL, one child: no allocation inside GIO's call
  const GDesktopAppLaunchCallback started = [](GDesktopAppInfo*, GPid pid, gpointer data) {
    static_cast<std::vector<pid_t>*>(data)->push_back(pid);
  };
  // The children are ours to reap, so that the queue sees them end. GIO's
  // announcement of the launch on the session bus finishes on the default
  // main context, which Qt's loop runs; it calls nothing of ours.
  // The handler's program is looked for on the PATH of the copied environment.
  const auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH_FROM_ENVP | G_SPAWN_DO_NOT_REAP_CHILD);
  gio.desktopAppInfoLaunchUrisAsManager(reinterpret_cast<GDesktopAppInfo*>(launch.handler.get()),
                                        &uris, context, flags, endWithTheLauncher, nullptr, started,
                                        &children, nullptr);
  return children;
}

bool SchemeHandlerLauncher::watch(pid_t pid) {
  running_.push_back({pid, awaited_, std::chrono::steady_clock::now()});
  try {
    // Blocks for this child alone, with no polling however long it runs,
    // and reaps it under the lock: until then its number is still its own,
    // and stop() may signal it.
    std::thread([this, pid] {
      siginfo_t info{};
      while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
      }
      const std::lock_guard lock(mutex_);
      reap(pid, 0);
      std::erase_if(running_, [pid](const Handler& handler) { return handler.pid == pid; });
      wake_.notify_one();
      ended_.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    running_.pop_back();
    return false;
  }
  return true;
}

void SchemeHandlerLauncher::reapUnwatched() {
  if (std::erase_if(unwatched_, [](pid_t pid) { return reap(pid, WNOHANG); }) > 0) {
    ended_.notify_all();
  }
}

}  // namespace appkit
