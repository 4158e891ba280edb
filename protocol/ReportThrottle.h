#pragma once

#include <QTimer>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace protocol {

// Passes reports on to `sink`, at most `burst` in each `window`; what a flood
// brings beyond that is counted and told as one line when the window ends.
// A peer that connects in a loop must not be able to fill the log.
class ReportThrottle {
 public:
  using Reporter = std::function<void(const std::string& message)>;

  explicit ReportThrottle(Reporter sink, std::size_t burst = 10,
                          std::chrono::milliseconds window = std::chrono::seconds(10));
  // Tells what the last window left out, so a count is never lost.
  ~ReportThrottle();
  ReportThrottle(const ReportThrottle&) = delete;
  ReportThrottle& operator=(const ReportThrottle&) = delete;

  void report(const std::string& message);
  // A reporter that hands its messages to this throttle, which must outlive it.
  Reporter reporter() {
    return [this](const std::string& message) { report(message); };
  }

 private:
  void endWindow();

  Reporter sink_;
  std::size_t burst_;
  std::chrono::milliseconds window_;
  std::chrono::steady_clock::time_point windowStart_;
  std::size_t passed_ = 0;
  std::size_t leftOut_ = 0;
  QTimer summary_;
};

}  // namespace protocol
