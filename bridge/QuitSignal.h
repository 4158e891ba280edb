#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "platform/foundation/FileDescriptor.h"

// SIGINT, SIGTERM and SIGHUP as a call on Qt's event loop, through a signalfd,
// so that the bridge stops in order (its files and socket removed). The
// signals are blocked for the whole process: make this before any thread
// starts (Qt's D-Bus thread among them), so that every thread inherits that.
class QuitSignal {
 public:
  QuitSignal();
  QuitSignal(const QuitSignal&) = delete;
  QuitSignal& operator=(const QuitSignal&) = delete;

  // Called on the loop when one of the signals arrives.
  void onQuit(std::function<void()> quit);

 private:
  foundation::FileDescriptor signals_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
