#include "platform/foundation/SignalNotifier.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace foundation {

namespace {

// The write end of the pipe each signal goes to, plus one, for the handler:
// zero (none) is what they start as before any initialiser has run, which
// holdUntilNotified may come before.
std::atomic<int> writeEnds[NSIG];
// Signals held before their notifier was made, that have come.
std::atomic<bool> arrivedEarly[NSIG];

void writeSignal(int fd, int signal) {
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a wake-up: dropping this byte loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

void onSignal(int signal) {
  const int saved = errno;
  const int fd = writeEnds[signal].load() - 1;
  if (fd >= 0) {
    writeSignal(fd, signal);
  } else {
    arrivedEarly[signal].store(true);
  }
  errno = saved;
}

void catchSignal(int signal) {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

SignalNotifier::SignalNotifier(std::initializer_list<int> numbers, Handler handler)
    : signals_(numbers), handler_(std::move(handler)) {
  for (const int signal : signals_) {
    // A byte carries the number; every signal Linux has fits.
    if (signal <= 0 || signal >= NSIG || signal > 255 || writeEnds[signal].load() != 0 ||
        std::count(signals_.begin(), signals_.end(), signal) > 1) {
      throw std::logic_error("SignalNotifier: one notifier per valid signal");
    }
  }
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = FileDescriptor(ends[0]);
  writeEnd_ = FileDescriptor(ends[1]);
  notifier_ = std::make_unique<QSocketNotifier>(readEnd_.get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { deliver(); });
  for (const int signal : signals_) {
    writeEnds[signal].store(writeEnd_.get() + 1);
    catchSignal(signal);
    // One that came before now is delivered as if it came now.
    if (arrivedEarly[signal].exchange(false)) writeSignal(writeEnd_.get(), signal);
  }
}

void SignalNotifier::holdUntilNotified(std::initializer_list<int> numbers) {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : numbers) {
    if (signal <= 0 || signal >= NSIG || writeEnds[signal].load() != 0) {
      throw std::logic_error("SignalNotifier: hold a valid signal before its notifier");
    }
    catchSignal(signal);
    sigaddset(&held, signal);
  }
  // A launcher that blocked them across exec (the one way to signal a
  // program from its first instant) has them kept pending until now: caught,
  // they may come.
  ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

SignalNotifier::~SignalNotifier() {
  if (!notifier_) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (const int signal : signals_) {
    ::sigaction(signal, &action, nullptr);
    writeEnds[signal].store(0);
  }
  notifier_.reset();
}

void SignalNotifier::deliver() {
  // Everything that came since the last call, each signal once, in order.
  std::vector<int> arrived;
  unsigned char bytes[64];
  ssize_t n = 0;
  while ((n = ::read(readEnd_.get(), bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (std::find(arrived.begin(), arrived.end(), bytes[i]) == arrived.end()) {
        arrived.push_back(bytes[i]);
      }
    }
  }
  for (const int signal : arrived) handler_(signal);
}

}  // namespace foundation
