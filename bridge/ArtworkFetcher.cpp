#include "bridge/ArtworkFetcher.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QMetaObject>
#include <cstdint>
#include <memory>

ArtworkFetcher::ArtworkFetcher(Fetch fetch, Done done)
    : fetch_(std::move(fetch)),
      done_(std::move(done)),
      stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      worker_([this] { run(); }) {}

ArtworkFetcher::~ArtworkFetcher() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.reset();
  }
  wake_.notify_one();
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(stop_.get(), &one, sizeof one);
  worker_.join();
}

std::uint64_t ArtworkFetcher::fetch(QString artUrl) {
  std::uint64_t ticket;
  {
    const std::lock_guard lock(mutex_);
    ticket = ++tickets_;
    waiting_ = Job{ticket, std::move(artUrl)};
  }
  wake_.notify_one();
  return ticket;
}

void ArtworkFetcher::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || waiting_; });
      if (stopping_) return;
      job = std::move(*waiting_);
      waiting_.reset();
    }
    auto bytes = std::make_shared<std::optional<std::string>>(fetch_(job.artUrl, stop_.get()));
    // Queued to the fetcher's own thread; the destructor joins this thread
    // first, so the fetcher is still there when this is posted.
    QMetaObject::invokeMethod(
        this, [this, ticket = job.ticket, bytes] { done_(ticket, std::move(*bytes)); },
        Qt::QueuedConnection);
  }
}
