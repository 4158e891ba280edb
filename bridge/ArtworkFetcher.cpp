/*
 * Runs fetch_ on a worker thread and posts each result back through the event loop. fetch and
 * setDecided only store a value under mutex_; run takes both as a fetch starts, so a call made
 * during one affects the next. The lock is not held while fetch_ runs.
 */
#include "bridge/ArtworkFetcher.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QMetaObject>
#include <memory>

namespace bridge {

// worker_ is declared last, so the thread starts once the members it uses exist.
ArtworkFetcher::ArtworkFetcher(Fetch fetch, Done done, std::chrono::milliseconds spacing)
    : fetch_(std::move(fetch)),
      done_(std::move(done)),
      spacing_(spacing),
      stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      worker_([this] { run(); }) {}

ArtworkFetcher::~ArtworkFetcher() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.reset();
  }
  wake_.notify_one();
  // The notify reaches a worker asleep on wake_; this write reaches one inside fetch_.
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(stop_.get(), &one, sizeof one);
  worker_.join();
}

void ArtworkFetcher::fetch(QString artUrl) {
  {
    const std::lock_guard lock(mutex_);
    waiting_ = std::move(artUrl);
  }
  wake_.notify_one();
}

void ArtworkFetcher::setDecided(std::optional<ArtFileIdentity> identity) {
  const std::lock_guard lock(mutex_);
  decided_ = identity;
}

void ArtworkFetcher::run() {
  auto nextStart = std::chrono::steady_clock::now();
  for (;;) {
    QString artUrl;
    std::optional<ArtFileIdentity> unchangedIf;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_; });
      // The spacing: newer fetches asked for meanwhile replace this one.
      wake_.wait_until(lock, nextStart, [this] { return stopping_; });
      // Tested before waiting_ is read, because the destructor empties it.
      if (stopping_) return;
      artUrl = std::move(*waiting_);
      waiting_.reset();
      unchangedIf = decided_;
    }
    // Counted from start to start: at 250 ms spacing, a 100 ms fetch leaves 150 ms to wait.
    nextStart = std::chrono::steady_clock::now() + spacing_;
    auto artwork = std::make_shared<Artwork>(fetch_(artUrl, unchangedIf, stop_.get()));
    // Queued to the fetcher's own thread; the destructor joins this thread
    // first, so the fetcher is still there when this is posted.
    QMetaObject::invokeMethod(
        this, [this, artUrl, artwork] { done_(artUrl, std::move(*artwork)); },
        Qt::QueuedConnection);
  }
}

}  // namespace bridge
