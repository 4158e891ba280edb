#pragma once

#include <QSocketNotifier>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/foundation/FileDescriptor.h"

namespace foundation {

// Turns signals into calls on Qt's event loop, for every program here: the
// quit signals that end a run in order, SIGUSR1 that asks for a description.
// The handler only writes the signal's number into a pipe, which is all a
// handler may safely do, on whichever thread the kernel picks (so the
// program's other threads need no signal mask); the loop reads it and makes
// the call. Signals that come close together are one call each. One notifier
// per signal at a time; made where Qt's application object exists.
class SignalNotifier {
 public:
  using Handler = std::function<void(int signal)>;

  SignalNotifier(std::initializer_list<int> numbers, Handler handler);

  // Keeps these signals from their default action (most end the process)
  // until their notifier is made, which then gets a call for each that came
  // meanwhile. First thing in main: a program is signalled as soon as it
  // runs, long before Qt is up. Signals blocked by whoever started the
  // program are unblocked: any that came while they were blocked come now.
  static void holdUntilNotified(std::initializer_list<int> numbers);
  // Gives the signals their default action back.
  ~SignalNotifier();
  SignalNotifier(const SignalNotifier&) = delete;
  SignalNotifier& operator=(const SignalNotifier&) = delete;

  // False when the pipe could not be made; the signals then keep their
  // default action.
  bool isActive() const { return notifier_ != nullptr; }

 private:
  void deliver();

  std::vector<int> signals_;
  Handler handler_;
  FileDescriptor readEnd_;
  FileDescriptor writeEnd_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace foundation
