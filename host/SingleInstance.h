#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/HandOverConnection.h"
#include "platform/foundation/FileDescriptor.h"

namespace host {

// One widget a user session. The first windowed vesk-today holds a lock in
// the user's runtime directory and listens on a socket beside it; a later one
// connects and hands over its command line (HandOverRequest), the first
// applies what it can, comes to the front and answers what it did, and the
// later one ends. Only processes of the same user are answered or believed
// (the peer's uid).
class SingleInstance {
 public:
  enum class Outcome {
    First,       // this process shows the session's widget
    HandedOver,  // another one does, took the command line and answered (reply())
    NoAnswer,    // another one holds the lock but did not answer in time
    Unguarded,   // no private runtime directory: nothing to share a lock in
  };

  // Claims the widget of the session whose runtime directory is
  // `runtimeDirectory` ($XDG_RUNTIME_DIR; empty for none). It must be an
  // absolute path to a directory of the user's closed to everyone else.
  // A later one hands `arguments` over to the first.
  static std::unique_ptr<SingleInstance> claim(const std::string& runtimeDirectory,
                                               const std::vector<std::string>& arguments = {});

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Outcome outcome() const { return outcome_; }
  const std::string& socketPath() const { return socketPath_; }
  // For Unguarded in a private runtime directory: why the guard is off, in
  // words; empty otherwise.
  const std::string& problem() const { return problem_; }
  // For a later one that handed over: what the first answered, as it came.
  const std::string& reply() const { return reply_; }

  // Sends the later one its reply (a HandOverReply, encoded); once only.
  using Answer = std::function<void(const std::string& reply)>;
  using HandOver = std::function<void(const std::vector<std::string>& arguments, Answer answer)>;
  // For the first: calls `handOver` from Qt's event loop with each later
  // vesk-today's command line, and the means to answer it, now or later
  // (an empty one stops listening). Needs a running QCoreApplication.
  void onHandOver(HandOver handOver);

 private:
  SingleInstance(Outcome outcome, std::string socketPath, foundation::FileDescriptor lock = {},
                 foundation::FileDescriptor listening = {})
      : outcome_(outcome),
        socketPath_(std::move(socketPath)),
        lock_(std::move(lock)),
        listening_(std::move(listening)) {}
  void accept();

  Outcome outcome_;
  std::string socketPath_;
  std::string problem_;
  std::string reply_;
  foundation::FileDescriptor lock_;
  foundation::FileDescriptor listening_;
  HandOver handOver_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<std::shared_ptr<HandOverConnection>> connections_;
};

}  // namespace host
