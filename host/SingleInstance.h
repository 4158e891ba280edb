#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

namespace host {

// One widget a user session. The first windowed vesk-today holds a lock in
// the user's runtime directory and listens on a socket beside it; a later one
// connects, the first comes to the front, and the later one ends. Only
// processes of the same user are answered or believed (the peer's uid).
class SingleInstance {
 public:
  enum class Outcome {
    First,       // this process shows the session's widget
    HandedOver,  // another one does, and was told to come to the front
    NoAnswer,    // another one holds the lock but did not answer in time
    Unguarded,   // no private runtime directory: nothing to share a lock in
  };

  // Claims the widget of the session whose runtime directory is
  // `runtimeDirectory` ($XDG_RUNTIME_DIR; empty for none). It must be an
  // absolute path to a directory of the user's closed to everyone else.
  static std::unique_ptr<SingleInstance> claim(const std::string& runtimeDirectory);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Outcome outcome() const { return outcome_; }
  const std::string& socketPath() const { return socketPath_; }
  // For Unguarded in a private runtime directory: why the guard is off, in
  // words; empty otherwise.
  const std::string& problem() const { return problem_; }

  // For the first: calls `raise` from Qt's event loop each time a later
  // vesk-today hands over (an empty one stops that). Needs a running
  // QCoreApplication.
  void onHandOver(std::function<void()> raise);

 private:
  SingleInstance(Outcome outcome, std::string socketPath, int lock, int listening)
      : outcome_(outcome), socketPath_(std::move(socketPath)), lock_(lock), listening_(listening) {}
  void answer();

  Outcome outcome_;
  std::string socketPath_;
  std::string problem_;
  int lock_ = -1;
  int listening_ = -1;
  std::function<void()> raise_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace host
