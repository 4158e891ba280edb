#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/appkit/desktop/Workspace.h"

namespace appkit {

// Starts the desktop's handler of a URL (its scheme's x-scheme-handler
// association, or a named desktop entry) through GIO, never through a shell.
//
// Every launch is a process of its own and processes started back to back
// race, so URLs wait in a queue: the next handler starts once the previous one
// has exited, or after at most a second, since the first one may be the
// long-lived application itself. The order of what is sent never changes;
// a URL that merely restates the one queued before it with a newer query
// takes its place (see supersedes), and one opened again while it still
// waits is dropped or cancels it when the opener asks so (RepeatedURL).
//
// Commands must not outlive the intent: at most kMostHandlers handlers run
// at once (the queue waits for one to end), and a handler is ended when the
// process ends (SIGTERM from the kernel as the launcher's thread goes, or
// after a grace from stopLaunching()).
//
// GIO's launching may wait without limit (it connects to the session bus on
// the calling thread), so the launches and the waits for their children run on
// a worker thread of the launcher's own; callers only look the handler up and
// queue. No Qt object is used, so the worker touches no Qt state. The
// handler's environment is copied from the process when the URL is opened,
// on the caller's thread, so the worker never reads the process environment
// to build it.
class SchemeHandlerLauncher {
 public:
  // How long the queue waits for a handler that keeps running.
  static constexpr auto kPatience = std::chrono::seconds(1);
  // Handlers alive at once, at most: hung ones hold the next back.
  static constexpr std::size_t kMostHandlers = 4;

  // The process-wide launcher, made on first use and never destroyed: its
  // worker and the threads reaping its children refer to it to the end.
  static SchemeHandlerLauncher& sharedLauncher();

  SchemeHandlerLauncher(const SchemeHandlerLauncher&) = delete;
  SchemeHandlerLauncher& operator=(const SchemeHandlerLauncher&) = delete;

  // Looks up the handler now and queues the launch; false when there is no
  // handler (or no worker could be started, or launching has stopped). A
  // launch that then fails is skipped. Never waits for a launch.
  bool open(const URLOpenRequest& request);

  // Whether `arriving`, queued directly behind `waiting` (a URL not yet
  // started), replaces it: both have a query and differ in nothing else. A
  // slider's seeks then collapse to the newest while the handler is busy,
  // instead of draining for seconds after the release; URLs without a query
  // (previous, next, togglePlay) are commands of their own and never merge.
  static bool supersedes(const std::string& waiting, const std::string& arriving);

  // Blocks until every queued URL has been launched and the queue has stopped
  // waiting for its handler. For measurements; the widget never calls it.
  void waitUntilIdle();

  // For the end of the process, where no handler may stay behind: drops
  // what waits, gives each handler still running the rest of its first
  // second (the last command's may be on its way), then ends the rest
  // (SIGTERM, and SIGKILL a little later). Opens after it fail. Nothing
  // happens when the process never opened a URL.
  static void stopLaunching();

 private:
  struct Launch;
  struct Handler {
    pid_t pid;
    std::uint64_t launch;
    std::chrono::steady_clock::time_point started;
  };

  SchemeHandlerLauncher() = default;
  ~SchemeHandlerLauncher() = default;

  // Whether the launch queued now takes the place of the one waiting last.
  static bool replaces(const Launch& arriving, const Launch& waiting);
  // Whether the two are the same URL for the same handler, asked the same way.
  static bool repeats(const Launch& arriving, const Launch& waiting);
  // The worker's loop; it never returns.
  void run();
  // Launches through GIO and answers the children it left, if any.
  static std::vector<pid_t> start(const Launch& launch);
  // Starts a thread that reaps the child when it ends and tells the worker;
  // false when no thread could be started.
  bool watch(pid_t pid);
  // Reaps, without waiting, the children no thread could be started for.
  void reapUnwatched();
  // Whether a child of the launch awaited still runs.
  bool awaitedRunning() const;
  void stop();
  // Signals every handler still running; under the lock, so none of them
  // has been reaped (and its number perhaps given to another process).
  void signalHandlers(int signal);

  std::mutex mutex_;
  std::condition_variable wake_;  // the worker waits on it, alone
  std::condition_variable idle_;
  std::condition_variable ended_;  // a handler has ended
  std::deque<std::unique_ptr<Launch>> queue_;
  bool started_ = false;  // whether the worker runs
  bool busy_ = false;     // whether the worker is launching or waiting for a child
  bool stopped_ = false;  // stopLaunching() was called
  std::uint64_t launches_ = 0;
  std::uint64_t awaited_ = 0;     // the launch whose children the worker waits for (0 for none)
  std::vector<Handler> running_;  // watched, not yet reaped
  std::vector<pid_t> unwatched_;
};

}  // namespace appkit
