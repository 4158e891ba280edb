/*
 * Lets the first reports of a window through to a sink and counts the rest, which a single-shot
 * timer or the destructor turns into one summary line; the timer needs a running Qt event loop.
 */
#include "protocol/ReportThrottle.h"

#include <cmath>

namespace protocol {

ReportThrottle::ReportThrottle(Reporter sink, std::size_t burst, std::chrono::milliseconds window)
    : sink_(std::move(sink)),
      burst_(burst),
      window_(window),
      windowStart_(std::chrono::steady_clock::now()) {
  summary_.setSingleShot(true);
  QObject::connect(&summary_, &QTimer::timeout, [this] { endWindow(); });
}

ReportThrottle::~ReportThrottle() {
  if (leftOut_ > 0) endWindow();
}

void ReportThrottle::report(const std::string& message) {
  const auto now = std::chrono::steady_clock::now();
  // Once reports were left out, only endWindow() starts a new window, so their count is told
  // first.
  if (leftOut_ == 0 && now - windowStart_ >= window_) {
    windowStart_ = now;
    passed_ = 0;
  }
  if (passed_ < burst_) {
    ++passed_;
    sink_(message);
    return;
  }
  // Only the first one left out starts the timer: 3 s into a 10 s window it runs for 7 s.
  if (leftOut_++ == 0) {
    summary_.start(
        std::chrono::duration_cast<std::chrono::milliseconds>(windowStart_ + window_ - now));
  }
}

void ReportThrottle::endWindow() {
  const auto seconds = std::chrono::duration<double>(window_).count();
  sink_("left out " + std::to_string(leftOut_) + " more reports in " +
        std::to_string(std::llround(seconds)) + " s");
  leftOut_ = 0;
  passed_ = 0;
  windowStart_ = std::chrono::steady_clock::now();
}

}  // namespace protocol
