#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "platform/foundation/FileDescriptor.h"

// Turns SIGINT, SIGTERM and SIGHUP into a call on Qt's event loop, so that the
// player stops in order (its files and socket removed) when it is told to. The
// signal handler only writes a byte; all the work runs on the loop.
class QuitSignals {
 public:
  explicit QuitSignals(std::function<void()> quit);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  foundation::FileDescriptor read_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
