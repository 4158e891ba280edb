#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/appkit/images/ImageDecodeWorker.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "platform/foundation/Timer.h"

namespace appkit {

// Decodes the pictures of one view, one at a time: while one decodes, only
// the newest waits (those set in between are never decoded), and decoding
// keeps to a share of the time whatever the files hold: after a decode that
// took T seconds, the next starts no sooner than T * (1 / kBusyShare - 1)
// later. A player changing its artwork many times a second, or naming files
// that are slow to decode, then costs at most that share of a core. A small
// picture (see kSmallPicturePixels) costs a few milliseconds at most and
// starts as soon as nothing else decodes: the cover that follows a hostile
// file shows at once, and its time still counts toward the next rest.
//
// Everything but the work runs on the main thread.
class ImageDecodeLane : public std::enable_shared_from_this<ImageDecodeLane> {
 public:
  static constexpr double kBusyShare = 0.25;
  // A picture of at most this many pixels, in a file of at most
  // kSmallFileLength bytes, is small.
  static constexpr std::int64_t kSmallPicturePixels = std::int64_t{1024} * 1024;
  static constexpr std::size_t kSmallFileLength = 1 << 20;
  // How often a picture that found every decode thread taken looks again.
  static constexpr double kFreeThreadRetry = 0.1;

  using Work = ImageDecodeWorker::Work;
  using Done = ImageDecodeWorker::Done;

  // The last decode's result, kept so that the same bytes are decoded once:
  // equal bytes give equal pixels, so handing back the kept ones is
  // invisible. Read and written by the workers.
  class Memo {
   public:
    struct Key {
      std::uint64_t length = 0;
      std::uint64_t digest[2] = {0, 0};
      int longestSide = 0;
      // The size the header declared when the image was made: the pixels
      // must have its shape.
      std::int64_t width = 0;
      std::int64_t height = 0;
      friend bool operator==(const Key&, const Key&) = default;
    };
    std::optional<ImageDecodeResult> find(const Key& key) const;
    void remember(const Key& key, const ImageDecodeResult& result);

   private:
    mutable std::mutex mutex_;
    std::optional<std::pair<Key, ImageDecodeResult>> last_;
  };

  ImageDecodeLane() = default;
  ImageDecodeLane(const ImageDecodeLane&) = delete;
  ImageDecodeLane& operator=(const ImageDecodeLane&) = delete;

  // Queues `work` in place of any that waits; `small` for a small picture.
  // `done` runs on the main thread with the result, or with Broken when the
  // work was superseded while it waited, could not start or did not end
  // within kImageDecodeDeadline of its start; it never runs once `wanted`
  // has expired. Work that finds every decode thread taken waits for one.
  void enqueue(std::weak_ptr<const void> wanted, Work work, Done done, bool small = false);

  const std::shared_ptr<Memo>& memo() const { return memo_; }
  // Whether nothing runs or waits.
  bool isIdle() const { return !running_ && !waiting_; }

 private:
  struct Job {
    std::weak_ptr<const void> wanted;
    Work work;
    Done done;
    bool small = false;
  };

  void startNextWhenDue();
  void start(Job job);
  void waitForFreeThread();
  void finish(std::uint64_t id, ImageDecodeResult result);

  std::shared_ptr<Memo> memo_ = std::make_shared<Memo>();
  std::optional<Job> waiting_;
  std::optional<Job> running_;
  std::uint64_t runningJob_ = 0;
  std::uint64_t jobs_ = 0;
  double runningSince_ = 0.0;
  double earliestStart_ = 0.0;
  std::weak_ptr<foundation::Timer> due_;
  std::weak_ptr<foundation::Timer> deadline_;
  std::weak_ptr<foundation::Timer> freeThreadRetry_;
};

}  // namespace appkit
