#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>
#include <QObject>
#include <QTimer>

#include "platform/appkit/Workspace.h"

namespace appkit {

// Starts the desktop's handler of a URL (its scheme's x-scheme-handler
// association, or a named desktop entry) through GIO, never through a shell.
//
// Every launch is a process of its own and processes started back to back
// race, so URLs wait in a queue: the next handler starts once the previous one
// has exited, or after at most a second, since the first one may be the
// long-lived application itself. Nothing is dropped or merged, and nothing
// blocks: children are watched and reaped from the event loop.
class SchemeHandlerLauncher {
 public:
  // The process-wide launcher, made on first use and never destroyed.
  static SchemeHandlerLauncher& sharedLauncher();

  SchemeHandlerLauncher();
  ~SchemeHandlerLauncher();
  SchemeHandlerLauncher(const SchemeHandlerLauncher&) = delete;
  SchemeHandlerLauncher& operator=(const SchemeHandlerLauncher&) = delete;

  // Looks up the handler now and queues the launch; false when there is no
  // handler. A launch that then fails is skipped.
  bool open(const URLOpenRequest& request);

 private:
  struct Launch;

  void launchNext();
  // The child to wait for; nullopt when the launch failed or left none.
  std::optional<pid_t> start(const Launch& launch);
  void childExited(pid_t pid);

  std::deque<std::unique_ptr<Launch>> queue_;
  std::optional<pid_t> awaited_;  // the running handler the queue waits for
  QTimer patience_;
  QObject watches_;  // parent of one watch per child not yet reaped
};

}  // namespace appkit
