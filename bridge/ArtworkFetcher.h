#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "protocol/FileDescriptor.h"

// Fetches artwork on a thread of its own, so that a slow file, a large
// data: URL or a conversion never holds up the bridge's main thread. One
// fetch runs at a time; a fetch asked for while one runs waits, and a newer
// one takes its place (the newest wins). Results come back on the thread
// that made the fetcher, through its event loop.
class ArtworkFetcher : public QObject {
  Q_OBJECT

 public:
  // The work itself, run on the fetcher's thread; it is to give up once
  // `stopFd` is readable.
  using Fetch = std::function<std::optional<std::string>(const QString& artUrl, int stopFd)>;
  // Gets the ticket that fetch() gave and what came of it.
  using Done = std::function<void(std::uint64_t ticket, std::optional<std::string> bytes)>;

  ArtworkFetcher(Fetch fetch, Done done);
  // Stops the fetch that runs, if any, and waits for it; those waiting are
  // dropped.
  ~ArtworkFetcher() override;
  ArtworkFetcher(const ArtworkFetcher&) = delete;
  ArtworkFetcher& operator=(const ArtworkFetcher&) = delete;

  // Asks for the artwork of `artUrl`; the ticket names its result.
  std::uint64_t fetch(QString artUrl);

 private:
  struct Job {
    std::uint64_t ticket;
    QString artUrl;
  };
  void run();

  Fetch fetch_;
  Done done_;
  protocol::FileDescriptor stop_;  // an eventfd, readable once stopping
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> waiting_;
  bool stopping_ = false;
  std::uint64_t tickets_ = 0;
  std::thread worker_;
};
