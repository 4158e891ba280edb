/*
 * Blocks the quit signals and takes them from a descriptor instead, so that a socket notifier can
 * turn their arrival into a plain callback on Qt's event loop.
 */
#include "bridge/QuitSignal.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QObject>

namespace {

sigset_t quitSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

QuitSignal::QuitSignal() {
  const sigset_t set = quitSignals();
  // Blocking comes first: a signal that is not blocked is handled in the usual way and does not
  // wait in the descriptor.
  if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  signals_ = foundation::FileDescriptor(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!signals_.valid()) {
    // Without the descriptor, the signals end the process as usual.
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

void QuitSignal::onQuit(std::function<void()> quit) {
  if (!signals_.valid()) return;
  notifier_ = std::make_unique<QSocketNotifier>(signals_.get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this, quit = std::move(quit)] {
                     signalfd_siginfo info;
                     // Empties the descriptor so that signals already waiting together cause one
                     // call; being non-blocking, it fails the read when empty and so ends the
                     // loop.
                     while (::read(signals_.get(), &info, sizeof info) == sizeof info) {
                     }
                     quit();
                   });
}
