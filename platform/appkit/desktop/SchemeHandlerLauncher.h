#pragma once

#include <sys/types.h>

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
// long-lived application itself. Nothing is dropped, and the order of what is
// sent never changes; only a URL that merely restates the one queued before it
// with a newer query takes its place (see supersedes).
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
  // The process-wide launcher, made on first use and never destroyed: its
  // worker and the threads reaping its children refer to it to the end.
  static SchemeHandlerLauncher& sharedLauncher();

  SchemeHandlerLauncher(const SchemeHandlerLauncher&) = delete;
  SchemeHandlerLauncher& operator=(const SchemeHandlerLauncher&) = delete;

  // Looks up the handler now and queues the launch; false when there is no
  // handler (or no worker could be started). A launch that then fails is
  // skipped. Never waits for a launch.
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

 private:
  struct Launch;

  SchemeHandlerLauncher() = default;
  ~SchemeHandlerLauncher() = default;

  // Whether the launch queued now takes the place of the one waiting last.
  static bool replaces(const Launch& arriving, const Launch& waiting);
  // The worker's loop; it never returns.
  void run();
  // Launches through GIO and answers the children it left, if any.
  static std::vector<pid_t> start(const Launch& launch);
  // Starts a thread that reaps the child when it ends and tells the worker;
  // false when no thread could be started.
  bool watch(pid_t pid, std::uint64_t launch);
  // Reaps, without waiting, the children no thread could be started for.
  void reapUnwatched();

  std::mutex mutex_;
  std::condition_variable wake_;  // the worker waits on it, alone
  std::condition_variable idle_;
  std::deque<std::unique_ptr<Launch>> queue_;
  bool started_ = false;  // whether the worker runs
  bool busy_ = false;     // whether the worker is launching or waiting for a child
  std::uint64_t launches_ = 0;
  // The launch whose children the worker waits for (0 for none), and how many
  // of them are still running.
  std::uint64_t awaited_ = 0;
  int running_ = 0;
  std::vector<pid_t> unwatched_;
};

}  // namespace appkit
