/*
 * Carries a signal from handler context to a callback through a pipe kept for that signal. The
 * constructor stores the write end in writeEnds before it installs onSignal, so the handler finds
 * the pipe from its first run. The destructor restores the default action before it closes either
 * end.
 */
#include "host/SignalNotifier.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace host {

namespace {

// The write end of each signal's pipe, for the handler.
std::atomic<int> writeEnds[NSIG];

void onSignal(int signal) {
  // write() may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const int fd = writeEnds[signal].load();
  const char byte = 1;
  // A full pipe already holds a wake-up: dropping this byte loses nothing.
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved;
}

// Zero is a valid descriptor, so -1 marks a signal without a notifier.
struct InitialiseWriteEnds {
  InitialiseWriteEnds() {
    for (auto& end : writeEnds) end.store(-1);
  }
} initialiseWriteEnds;

}  // namespace

SignalNotifier::SignalNotifier(int signal, std::function<void()> handler) : signal_(signal) {
  if (signal <= 0 || signal >= NSIG || writeEnds[signal].load() >= 0) {
    throw std::logic_error("SignalNotifier: one notifier per valid signal");
  }
  int ends[2];
  // Non-blocking at both ends: onSignal cannot stall on a full pipe, and the draining loop below
  // ends once the pipe is empty.
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
  writeEnds[signal].store(ends[1]);
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this, handler = std::move(handler)] {
                     char bytes[64];
                     // Signals that came close together are one call.
                     while (::read(readEnd_, bytes, sizeof bytes) > 0) {
                     }
                     handler();
                   });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

SignalNotifier::~SignalNotifier() {
  if (!notifier_) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigaction(signal_, &action, nullptr);
  notifier_.reset();
  ::close(writeEnds[signal_].exchange(-1));
  ::close(readEnd_);
}

}  // namespace host
