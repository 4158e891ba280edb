#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/FileDescriptor.h"

namespace host {

// A later vesk-today's connection to the running one: its request is read
// from Qt's event loop, never waiting, and handed on whole; then the reply
// is sent and the connection closed. One that sends no whole request in
// time, or a malformed one, is closed unanswered. Held by a shared_ptr.
class HandOverConnection : public std::enable_shared_from_this<HandOverConnection> {
 public:
  static constexpr int kPatienceMilliseconds = 2000;
  // Given the connection itself, to answer through while it lasts.
  using Received = std::function<void(const std::vector<std::string>& arguments,
                                      std::weak_ptr<HandOverConnection> connection)>;

  // `fd` is a connected, non-blocking socket.
  HandOverConnection(foundation::FileDescriptor fd, Received received);
  HandOverConnection(const HandOverConnection&) = delete;
  HandOverConnection& operator=(const HandOverConnection&) = delete;

  void answer(const std::string& reply);
  bool finished() const { return !fd_.valid(); }

 private:
  void readAvailable();
  void close();

  foundation::FileDescriptor fd_;
  std::string bytes_;
  Received received_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QTimer patience_;
};

}  // namespace host
