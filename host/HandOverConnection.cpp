#include "host/HandOverConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "host/HandOverRequest.h"

namespace host {

HandOverConnection::HandOverConnection(foundation::FileDescriptor fd, Received received)
    : fd_(std::move(fd)), received_(std::move(received)) {
  notifier_ = std::make_unique<QSocketNotifier>(fd_.get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readAvailable(); });
  patience_.setSingleShot(true);
  QObject::connect(&patience_, &QTimer::timeout, [this] { close(); });
  patience_.start(kPatienceMilliseconds);
}

void HandOverConnection::readAvailable() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) break;  // gone before its request was whole
    bytes_.append(buffer, std::size_t(n));
    HandOverRequest request;
    switch (HandOverRequest::decode(bytes_, request)) {
      case HandOverRequest::Read::Incomplete:
        continue;
      case HandOverRequest::Read::Invalid:
        break;
      case HandOverRequest::Read::Complete:
        // Nothing more is read; the answer may come later.
        notifier_->setEnabled(false);
        patience_.stop();
        received_(request.arguments, weak_from_this());
        return;
    }
    break;
  }
  close();
}

void HandOverConnection::answer(const std::string& reply) {
  if (finished()) return;
  // Small beside any socket buffer; a caller that reads nothing loses it.
  [[maybe_unused]] const ssize_t sent =
      ::send(fd_.get(), reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  close();
}

void HandOverConnection::close() {
  // The notifier may be the caller: disabled now, gone with the connection.
  if (notifier_) notifier_->setEnabled(false);
  patience_.stop();
  fd_.reset();
}

}  // namespace host
