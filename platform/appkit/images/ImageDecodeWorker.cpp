#include "platform/appkit/images/ImageDecodeWorker.h"

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

namespace appkit {

namespace {
std::atomic<int>& running() {
  static std::atomic<int> count{0};
  return count;
}
}  // namespace

bool ImageDecodeWorker::start(Work work, std::weak_ptr<const void> wanted,
                              std::shared_ptr<foundation::PerformQueue> queue, Done done) {
  int now = running().load();
  do {
    if (now >= kMaxRunningDecodes) return false;
  } while (!running().compare_exchange_weak(now, now + 1));
  try {
    std::thread([work = std::move(work), wanted = std::move(wanted), queue = std::move(queue),
                 done = std::move(done)]() mutable {
      std::optional<ImageDecodeResult> result;
      if (!wanted.expired()) result = work();
      // The decode is over: its slot is free before its result is told, so
      // a lane taking the result may start its next picture at once.
      running().fetch_sub(1);
      if (result && !wanted.expired()) {
        queue->perform([done = std::move(done), result = std::move(*result)]() mutable {
          done(std::move(result));
        });
      }
    }).detach();
  } catch (const std::system_error&) {
    running().fetch_sub(1);
    return false;
  }
  return true;
}

int ImageDecodeWorker::runningDecodes() {
  return running().load();
}

}  // namespace appkit
