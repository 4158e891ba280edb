#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "bridge/ArtworkSource.h"
#include "platform/foundation/FileDescriptor.h"

namespace bridge {

// Fetches artwork on a thread of its own, so that a slow file, a large
// data: URL or a conversion never holds up the bridge's main thread. One
// fetch runs at a time, and fetches start at most every `spacing`; a fetch
// asked for meanwhile waits, and a newer one takes its place (the newest
// wins), so a player that changes tracks ten times a second costs a few
// fetches a second. Results come back on the thread that made the fetcher,
// through its event loop.
class ArtworkFetcher : public QObject {
  Q_OBJECT

 public:
  // The work itself, run on the fetcher's thread; it is to give up once
  // `stopFd` is readable, and need not read a file still `unchangedIf`.
  using Fetch = std::function<Artwork(
      const QString& artUrl, const std::optional<ArtFileIdentity>& unchangedIf, int stopFd)>;
  // Gets the URL fetched and what came of it.
  using Done = std::function<void(const QString& artUrl, Artwork artwork)>;

  ArtworkFetcher(Fetch fetch, Done done, std::chrono::milliseconds spacing);
  // Stops the fetch that runs, if any, and waits for it; those waiting are
  // dropped.
  ~ArtworkFetcher() override;
  ArtworkFetcher(const ArtworkFetcher&) = delete;
  ArtworkFetcher& operator=(const ArtworkFetcher&) = delete;

  // Asks for the artwork of `artUrl`.
  void fetch(QString artUrl);
  // The file the container's artwork was last decided from, if any: a fetch
  // that finds it unchanged reads nothing. Taken as each fetch starts, so a
  // fetch that waited sees the decision made meanwhile.
  void setDecided(std::optional<ArtFileIdentity> identity);

 private:
  void run();

  Fetch fetch_;
  Done done_;
  const std::chrono::milliseconds spacing_;
  foundation::FileDescriptor stop_;  // an eventfd, readable once stopping
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<QString> waiting_;
  std::optional<ArtFileIdentity> decided_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace bridge
