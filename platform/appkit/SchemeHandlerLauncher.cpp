#include "platform/appkit/SchemeHandlerLauncher.h"

// Qt's `signals` keyword would rewrite a field name in GIO's headers.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <functional>

namespace appkit {

namespace {

// How long the queue waits for a handler that keeps running.
constexpr int kPatienceMilliseconds = 1000;
// How often a child is polled where the kernel hands out no process descriptor.
constexpr int kPollMilliseconds = 10;

// A descriptor that turns readable when the process ends; -1 where the kernel
// has none. Called through syscall(): the C library's declaration of it is not
// usable from C++ here.
int pidfdOpen(pid_t pid) {
  return int(syscall(SYS_pidfd_open, pid, 0));
}

struct GObjectRelease {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

// Waits from the event loop for one child process to end and reaps it, so that
// no zombie is left and nothing blocks. It deletes itself once done.
class ChildWatch : public QObject {
 public:
  ChildWatch(pid_t pid, std::function<void(pid_t)> exited, QObject* parent)
      : QObject(parent), pid_(pid), exited_(std::move(exited)), pidfd_(pidfdOpen(pid)) {
    if (pidfd_ >= 0) {
      notifier_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
      connect(notifier_, &QSocketNotifier::activated, this, [this] { reap(); });
    } else {
      auto* poll = new QTimer(this);
      connect(poll, &QTimer::timeout, this, [this] { reap(); });
      poll->start(kPollMilliseconds);
    }
  }

  ~ChildWatch() override {
    delete notifier_;
    if (pidfd_ >= 0) close(pidfd_);
  }

 private:
  void reap() {
    if (done_) return;
    int status = 0;
    pid_t result;
    do {
      result = waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return;  // still running
    // Reaped now, or already gone: either way it has ended.
    done_ = true;
    if (notifier_) notifier_->setEnabled(false);
    deleteLater();
    exited_(pid_);
  }

  pid_t pid_;
  std::function<void(pid_t)> exited_;
  int pidfd_;
  QSocketNotifier* notifier_ = nullptr;
  bool done_ = false;
};

}  // namespace

struct SchemeHandlerLauncher::Launch {
  std::unique_ptr<GAppInfo, GObjectRelease> handler;
  std::string uri;
  bool activates;
};

SchemeHandlerLauncher& SchemeHandlerLauncher::sharedLauncher() {
  static auto* launcher = new SchemeHandlerLauncher;
  return *launcher;
}

SchemeHandlerLauncher::SchemeHandlerLauncher() {
  patience_.setSingleShot(true);
  patience_.setInterval(kPatienceMilliseconds);
  QObject::connect(&patience_, &QTimer::timeout, &watches_, [this] {
    awaited_.reset();
    launchNext();
  });
}

SchemeHandlerLauncher::~SchemeHandlerLauncher() = default;

bool SchemeHandlerLauncher::open(const URLOpenRequest& request) {
  // Looked up at the call, as the association stands when the user acts.
  GAppInfo* handler =
      request.bundleIdentifier
          ? G_APP_INFO(g_desktop_app_info_new((*request.bundleIdentifier + ".desktop").c_str()))
          : g_app_info_get_default_for_uri_scheme(request.url.scheme().c_str());
  if (!handler) return false;
  queue_.push_back(std::make_unique<Launch>(
      Launch{decltype(Launch::handler)(handler), request.url.absoluteString(), request.activates}));
  if (!awaited_) launchNext();
  return true;
}

void SchemeHandlerLauncher::launchNext() {
  while (!awaited_ && !queue_.empty()) {
    const auto launch = std::move(queue_.front());
    queue_.pop_front();
    awaited_ = start(*launch);
  }
  if (awaited_) patience_.start();
}

std::optional<pid_t> SchemeHandlerLauncher::start(const Launch& launch) {
  std::unique_ptr<GAppLaunchContext, GObjectRelease> context(g_app_launch_context_new());
  if (!launch.activates) {
    // These tokens are what entitles a new window to come to the front. A plain
    // launch context asks for no startup notification, so GIO adds none back.
    g_app_launch_context_unsetenv(context.get(), "DESKTOP_STARTUP_ID");
    g_app_launch_context_unsetenv(context.get(), "XDG_ACTIVATION_TOKEN");
  }
  GList uris{const_cast<char*>(launch.uri.c_str()), nullptr, nullptr};

  if (!G_IS_DESKTOP_APP_INFO(launch.handler.get())) {
    g_app_info_launch_uris(launch.handler.get(), &uris, context.get(), nullptr);
    return std::nullopt;
  }
  struct Started {
    SchemeHandlerLauncher* launcher;
    std::optional<pid_t> last;
  } started{this, std::nullopt};
  const GDesktopAppLaunchCallback watch = [](GDesktopAppInfo*, GPid pid, gpointer data) {
    auto* started = static_cast<Started*>(data);
    auto* launcher = started->launcher;
    new ChildWatch(
        pid, [launcher](pid_t ended) { launcher->childExited(ended); }, &launcher->watches_);
    started->last = pid;
  };
  // The children are ours to reap, so that the queue sees them end. A handler
  // started over D-Bus leaves no child, and a failed launch may leave none:
  // then the queue moves on at once.
  const auto flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
  g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(launch.handler.get()), &uris,
                                            context.get(), flags, nullptr, nullptr, watch, &started,
                                            nullptr);
  return started.last;
}

void SchemeHandlerLauncher::childExited(pid_t pid) {
  if (awaited_ != pid) return;  // one the queue already stopped waiting for
  patience_.stop();
  awaited_.reset();
  launchNext();
}

}  // namespace appkit
