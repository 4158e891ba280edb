/*
 * Runs each decode on a detached thread of its own, with one process-wide atomic count as the cap.
 * A slot is taken before the thread exists and given back by that thread when it ends, or by
 * start() when the thread could not be made.
 */
#include "platform/appkit/images/ImageDecodeWorker.h"

#include <atomic>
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
  // A failed exchange reloads `now`, so the cap is tested again before each attempt.
  do {
    if (now >= kMaxRunningDecodes) return false;
  } while (!running().compare_exchange_weak(now, now + 1));
  try {
    std::thread([work = std::move(work), wanted = std::move(wanted), queue = std::move(queue),
                 done = std::move(done)]() mutable {
      if (!wanted.expired()) {
        ImageDecodeResult result = work();
        if (!wanted.expired()) {
          queue->perform([done = std::move(done), result = std::move(result)]() mutable {
            done(std::move(result));
          });
        }
      }
      running().fetch_sub(1);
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
