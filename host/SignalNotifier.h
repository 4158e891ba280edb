#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace host {

// Turns a signal into a call on Qt's event loop. The handler only writes a
// byte into a pipe, which is all a signal handler may safely do; the loop
// reads it and makes the call. One notifier per signal at a time.
class SignalNotifier {
 public:
  SignalNotifier(int signal, std::function<void()> handler);
  ~SignalNotifier();
  SignalNotifier(const SignalNotifier&) = delete;
  SignalNotifier& operator=(const SignalNotifier&) = delete;

  // False when the pipe could not be made; the signal then keeps its
  // default action.
  bool isActive() const { return notifier_ != nullptr; }

 private:
  int signal_;
  int readEnd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace host
