#include "platform/appkit/images/ImageDecodeLane.h"

#include <algorithm>

#include "platform/appkit/images/Image.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

std::optional<ImageDecodeResult> ImageDecodeLane::Memo::find(const Key& key) const {
  const std::lock_guard lock(mutex_);
  if (!last_ || !(last_->first == key)) return std::nullopt;
  return last_->second;
}

void ImageDecodeLane::Memo::remember(const Key& key, const ImageDecodeResult& result) {
  const std::lock_guard lock(mutex_);
  last_.emplace(key, result);
}

void ImageDecodeLane::enqueue(std::weak_ptr<const void> wanted, Work work, Done done, bool small) {
  // The new job takes its place before the old one's `done` runs, so a callback that enqueues
  // again finds the lane in order.
  std::optional<Job> superseded = std::move(waiting_);
  waiting_ = Job{std::move(wanted), std::move(work), std::move(done), small};
  // One that waited in vain ends as failed, in case anything still waits for it.
  if (superseded && !superseded->wanted.expired() && superseded->done) {
    superseded->done({ImageDecodeStatus::Broken, {}});
  }
  startNextWhenDue();
}

void ImageDecodeLane::startNextWhenDue() {
  if (running_ || !waiting_) return;
  // Nobody wants the picture any more, so the job is dropped without calling `done`.
  if (waiting_->wanted.expired()) {
    waiting_.reset();
    return;
  }
  const double now = foundation::Clock::current().monotonicNow();
  if (now < earliestStart_ && !waiting_->small) {
    // One timer is enough: when it fires, it looks at whatever job waits by then, not the one that
    // set it.
    if (!due_.lock()) {
      const std::weak_ptr<ImageDecodeLane> self = weak_from_this();
      due_ = foundation::Timer::schedule(
          earliestStart_ - now, nullptr,
          [self](foundation::Timer&) {
            if (const auto lane = self.lock()) lane->startNextWhenDue();
          },
          false);
    }
    return;
  }
  Job job = std::move(*waiting_);
  // Emptied before start, which on failure runs finish and comes back here; the same job must not
  // be found twice.
  waiting_.reset();
  start(std::move(job));
}

void ImageDecodeLane::start(Job job) {
  const std::uint64_t id = ++jobs_;
  const std::weak_ptr<ImageDecodeLane> self = weak_from_this();
  // The work skips itself when its image went while it waited for a thread.
  // A copy: the job keeps its own, should every thread be taken.
  Work work = [wanted = job.wanted, work = job.work] {
    return wanted.expired() ? ImageDecodeResult{ImageDecodeStatus::Broken, {}} : work();
  };
  runningJob_ = id;
  runningSince_ = foundation::Clock::current().monotonicNow();
  running_ = std::move(job);
  // The lane hears of every end, so the next picture is never left waiting.
  const bool started =
      ImageDecodeWorker::start(std::move(work), self, foundation::RunLoop::main().performQueue(),
                               [self, id](ImageDecodeResult result) {
                                 if (const auto lane = self.lock())
                                   lane->finish(id, std::move(result));
                               });
  if (!started) {
    if (ImageDecodeWorker::runningDecodes() >= ImageDecodeWorker::kMaxRunningDecodes) {
      waitForFreeThread();
      return;
    }
    finish(id, {ImageDecodeStatus::Broken, {}});
    return;
  }
  deadline_ = foundation::Timer::schedule(
      kImageDecodeDeadline, nullptr,
      [self, id](foundation::Timer&) {
        if (const auto lane = self.lock()) lane->finish(id, {ImageDecodeStatus::Broken, {}});
      },
      false);
}

void ImageDecodeLane::waitForFreeThread() {
  // Every thread is taken by decodes given up at their deadline, which end
  // in their own time: the picture waits for one rather than fail, and the
  // lane looks again now and then, as those ends need not be its own.
  // It came straight from the waiting place, which nothing filled since.
  waiting_ = std::move(*running_);
  running_.reset();
  runningJob_ = 0;
  if (freeThreadRetry_.lock()) return;
  const std::weak_ptr<ImageDecodeLane> self = weak_from_this();
  freeThreadRetry_ = foundation::Timer::schedule(
      kFreeThreadRetry, nullptr,
      [self](foundation::Timer&) {
        if (const auto lane = self.lock()) {
          lane->freeThreadRetry_.reset();  // a failed look schedules the next
          lane->startNextWhenDue();
        }
      },
      false);
}

void ImageDecodeLane::finish(std::uint64_t id, ImageDecodeResult result) {
  if (id != runningJob_ || !running_) return;  // late, after the deadline gave it up
  if (const auto deadline = deadline_.lock()) deadline->invalidate();
  const double now = foundation::Clock::current().monotonicNow();
  // With a share of 0.25 the rest is three times the work: 0.2 s ending at 10.0 allows the next
  // start at 10.6. A small picture that takes 0.01 s during that rest moves it to 10.63.
  const double took = std::max(0.0, now - runningSince_);
  // Added up: a small picture decoded during a rest lengthens it.
  earliestStart_ = std::max(earliestStart_, now) + took * (1.0 / kBusyShare - 1.0);
  Job job = std::move(*running_);
  // Cleared before `done` runs, so a picture enqueued from the callback can start and a second end
  // for this job is ignored.
  running_.reset();
  runningJob_ = 0;
  if (!job.wanted.expired() && job.done) job.done(std::move(result));
  startNextWhenDue();
}

}  // namespace appkit
