#include "platform/appkit/desktop/SchemeHandlerLauncher.h"

#include <sys/wait.h>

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

// How long the queue waits for a handler that keeps running.
constexpr auto kPatience = std::chrono::seconds(1);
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

}  // namespace

struct SchemeHandlerLauncher::Launch {
  std::unique_ptr<GAppInfo, GObjectRelease> handler;
  std::string uri;
  bool activates;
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
  static auto* launcher = new SchemeHandlerLauncher;
  return *launcher;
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
  auto launch = std::make_unique<Launch>(Launch{decltype(Launch::handler)(handler),
                                                request.url.absoluteString(), request.activates,
                                                launchContext(*gio, request.activates)});

  const std::lock_guard lock(mutex_);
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
  } else {
    queue_.push_back(std::move(launch));
  }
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

void SchemeHandlerLauncher::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void SchemeHandlerLauncher::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto hasWork = [this] { return !queue_.empty(); };
    if (unwatched_.empty()) {
      wake_.wait(lock, hasWork);
    } else {
      wake_.wait_for(lock, kUnwatchedCheck, hasWork);
      reapUnwatched();
      if (queue_.empty()) continue;
    }
    std::unique_ptr<Launch> launch = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    awaited_ = ++launches_;
    running_ = 0;

    lock.unlock();
    const std::vector<pid_t> children = start(*launch);
    launch.reset();
    lock.lock();

    for (const pid_t child : children) {
      if (!watch(child, awaited_)) unwatched_.push_back(child);
    }
    // A launch that failed or went over D-Bus leaves no child: then at once.
    wake_.wait_for(lock, kPatience, [this] { return running_ == 0; });
    awaited_ = 0;
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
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
                                        &uris, context, flags, nullptr, nullptr, started, &children,
                                        nullptr);
  return children;
}

bool SchemeHandlerLauncher::watch(pid_t pid, std::uint64_t launch) {
  ++running_;
  try {
    // Blocks in waitpid for this child alone: reaped the moment it ends, with
    // no polling, however long it runs.
    std::thread([this, pid, launch] {
      reap(pid, 0);
      const std::lock_guard lock(mutex_);
      if (awaited_ == launch && --running_ == 0) wake_.notify_one();
    }).detach();
  } catch (const std::system_error&) {
    --running_;
    return false;
  }
  return true;
}

void SchemeHandlerLauncher::reapUnwatched() {
  std::erase_if(unwatched_, [](pid_t pid) { return reap(pid, WNOHANG); });
}

}  // namespace appkit
