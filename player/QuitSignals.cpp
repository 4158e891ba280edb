/*
 * Carries a signal to Qt's event loop through a pipe: the handler writes a byte, and the notifier
 * on the read end calls `quit`. The write end is one variable for the whole process, so only one
 * instance may live at a time.
 */
#include "player/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QObject>
#include <cerrno>

namespace {

int wakeDescriptor = -1;  // the pipe's write end, for the signal handler

void onSignal(int) {
  // The write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeDescriptor, &byte, 1);
  errno = saved;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // signals then end the process as usual
  read_ = foundation::FileDescriptor(ends[0]);
  wakeDescriptor = ends[1];
  notifier_ = std::make_unique<QSocketNotifier>(read_.get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this, quit = std::move(quit)] {
                     char bytes[16];
                     // Emptied whole, or the notifier would fire again; the non-blocking read
                     // fails once nothing is left.
                     while (::read(read_.get(), bytes, sizeof bytes) > 0) {
                     }
                     quit();
                   });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  // Default actions come back before the pipe closes, so that no handler writes to a closed
  // descriptor.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
  if (wakeDescriptor >= 0) ::close(wakeDescriptor);
  wakeDescriptor = -1;
}
