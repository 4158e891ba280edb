// One view's decodes: one at a time, the newest waiting, paced to a share of
// the time, and given up at the deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QElapsedTimer>
#include <QThread>

#include "platform/appkit/images/Image.h"
#include "platform/appkit/images/ImageDecodeLane.h"
#include "platform/foundation/ManualRunLoop.h"

namespace {

using appkit::ImageDecodeLane;
using appkit::ImageDecodeResult;
using appkit::ImageDecodeStatus;

// Work that waits until the test lets it end, counting how often it ran.
class HeldWork {
 public:
  ImageDecodeLane::Work work() {
    return [this] {
      ++runs;
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return open_; });
      return ImageDecodeResult{ImageDecodeStatus::Decoded, QImage(1, 1, QImage::Format_ARGB32)};
    };
  }
  void release() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    released_.notify_all();
  }
  std::atomic<int> runs{0};

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
};

class ImageDecodeLaneTest : public testing::Test {
 protected:
  void SetUp() override {
    foundation::Clock::setCurrent(clock);
    foundation::RunLoop::setMain(loop);
  }
  void TearDown() override {
    for (auto* work : {&first, &second, &third, &stuck}) work->release();
    QElapsedTimer waited;
    waited.start();
    while (appkit::ImageDecodeWorker::runningDecodes() > 0 && waited.elapsed() < 5000) {
      QThread::msleep(1);
    }
    foundation::RunLoop::setMain(nullptr);
    foundation::Clock::setCurrent(nullptr);
  }
  // Waits for `work` to have run `times` on its thread.
  static bool ran(const HeldWork& work, int times) {
    QElapsedTimer waited;
    waited.start();
    while (work.runs < times && waited.elapsed() < 5000) QThread::msleep(1);
    return work.runs == times;
  }
  // Runs what the worker handed back until `done` holds.
  bool handBack(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) {
      loop->waitForPerformedBlock(0.05);
      loop->runPerformedBlocks();
    }
    return done();
  }

  std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
  std::shared_ptr<foundation::ManualRunLoop> loop =
      std::make_shared<foundation::ManualRunLoop>(clock);
  std::shared_ptr<ImageDecodeLane> lane = std::make_shared<ImageDecodeLane>();
  std::shared_ptr<int> wanted = std::make_shared<int>(0);
  HeldWork first, second, third;
  HeldWork stuck;  // decodes given up at their deadline, still running
};

TEST_F(ImageDecodeLaneTest, OneAtATimeTheNewestWaitingAndAQuarterOfTheTime) {
  std::vector<std::string> done;
  const auto record = [&](const char* name) {
    return [&done, name](ImageDecodeResult) { done.push_back(name); };
  };
  lane->enqueue(wanted, first.work(), record("first"));
  ASSERT_TRUE(ran(first, 1));
  // While the first decodes, the second waits and the third takes its place.
  lane->enqueue(wanted, second.work(), record("second"));
  lane->enqueue(wanted, third.work(), record("third"));
  loop->advanceBy(1.0);  // the first took a second
  EXPECT_EQ(done, std::vector<std::string>{"second"}) << "the superseded one ends at once";
  first.release();
  ASSERT_TRUE(handBack([&] { return done.size() == 2; }));
  EXPECT_EQ(done, (std::vector<std::string>{"second", "first"}));

  // After a decode of a second, three seconds of rest: a quarter of the time.
  loop->advanceBy(2.9);
  EXPECT_EQ(third.runs, 0);
  loop->advanceBy(0.1);
  ASSERT_TRUE(ran(third, 1));
  third.release();
  ASSERT_TRUE(handBack([&] { return done.size() == 3; }));
  EXPECT_EQ(done, (std::vector<std::string>{"second", "first", "third"}));
  EXPECT_EQ(second.runs, 0);
  EXPECT_TRUE(lane->isIdle());
}

TEST_F(ImageDecodeLaneTest, ASmallPictureStartsAtOnceAfterASlowDecode) {
  std::vector<std::string> done;
  lane->enqueue(wanted, first.work(), [&](ImageDecodeResult) { done.push_back("first"); });
  ASSERT_TRUE(ran(first, 1));
  loop->advanceBy(1.0);
  first.release();
  ASSERT_TRUE(handBack([&] { return done.size() == 1; }));
  // In the first one's rest: a small picture goes ahead, a large one waits.
  lane->enqueue(
      wanted, second.work(), [&](ImageDecodeResult) { done.push_back("small"); }, true);
  ASSERT_TRUE(ran(second, 1));
  loop->advanceBy(0.5);
  second.release();
  ASSERT_TRUE(handBack([&] { return done.size() == 2; }));
  // Its half second counts: the rest, to 4 s, grows by 1.5 s.
  lane->enqueue(wanted, third.work(), [&](ImageDecodeResult) { done.push_back("large"); });
  loop->advanceBy(3.9);
  EXPECT_EQ(third.runs, 0);
  loop->advanceBy(0.1);
  ASSERT_TRUE(ran(third, 1));
}

TEST_F(ImageDecodeLaneTest, AStuckDecodeIsGivenUpAtTheDeadlineAndTheNextFollows) {
  std::vector<ImageDecodeStatus> results;
  lane->enqueue(wanted, first.work(), [&](ImageDecodeResult r) { results.push_back(r.status); });
  ASSERT_TRUE(ran(first, 1));
  lane->enqueue(wanted, second.work(), [&](ImageDecodeResult r) { results.push_back(r.status); });
  loop->advanceBy(appkit::kImageDecodeDeadline);
  EXPECT_EQ(results, std::vector<ImageDecodeStatus>{ImageDecodeStatus::Broken});
  // Paced as a decode of the deadline's length; the stuck one's late end
  // changes nothing.
  first.release();
  loop->advanceBy(appkit::kImageDecodeDeadline * 3);
  ASSERT_TRUE(ran(second, 1));
  second.release();
  ASSERT_TRUE(handBack([&] { return results.size() == 2; }));
  EXPECT_EQ(results.back(), ImageDecodeStatus::Decoded);

  // Work whose image has gone is neither run nor answered.
  lane->enqueue(std::make_shared<int>(1), third.work(), [&](ImageDecodeResult) { FAIL(); });
  loop->advanceBy(60);
  EXPECT_EQ(third.runs, 0);
}

TEST_F(ImageDecodeLaneTest, APictureWaitsForAThreadWhileGivenUpDecodesHoldThemAll) {
  // Decodes given up at their deadline still run on their threads.
  for (int i = 0; i < appkit::ImageDecodeWorker::kMaxRunningDecodes; ++i) {
    ASSERT_TRUE(appkit::ImageDecodeWorker::start(stuck.work(), wanted, loop->performQueue(),
                                                 [](ImageDecodeResult) {}));
  }
  std::vector<ImageDecodeStatus> results;
  lane->enqueue(
      wanted, first.work(), [&](ImageDecodeResult r) { results.push_back(r.status); }, true);
  loop->advanceBy(1.0);
  EXPECT_TRUE(results.empty()) << "failed while every thread was taken";
  EXPECT_EQ(first.runs, 0);
  stuck.release();
  ASSERT_TRUE(handBack([&] { return appkit::ImageDecodeWorker::runningDecodes() == 0; }));
  loop->advanceBy(ImageDecodeLane::kFreeThreadRetry);
  ASSERT_TRUE(ran(first, 1));
  first.release();
  ASSERT_TRUE(handBack([&] { return !results.empty(); }));
  EXPECT_EQ(results, std::vector<ImageDecodeStatus>{ImageDecodeStatus::Decoded});
}

}  // namespace
