#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace foundation {

// The one way into a run loop from another thread: blocks handed in from any
// thread run on the loop's own thread, in the order they were handed in. A
// worker keeps the queue, never the loop; once the loop has gone the queue is
// closed and what is handed in is dropped.
class PerformQueue {
 public:
  using Block = std::function<void()>;
  // Tells the loop that blocks are waiting; called on the handing thread with
  // the queue's lock held, so that it never races with close().
  using Wake = std::function<void()>;

  explicit PerformQueue(Wake wake = nullptr);
  PerformQueue(const PerformQueue&) = delete;
  PerformQueue& operator=(const PerformQueue&) = delete;

  // Any thread. False when the loop has gone and the block was dropped.
  bool perform(Block block);
  // Any thread: waits until a block is waiting or the time has passed; true
  // when one is waiting.
  bool waitForBlock(std::chrono::duration<double> timeout);

  // The loop's thread: runs the blocks waiting now (not those they hand in);
  // answers how many ran.
  std::size_t runPending();
  // The loop's thread, as the loop goes: drops what waits and all that follows.
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Block> blocks_;
  Wake wake_;
  bool closed_ = false;
};

}  // namespace foundation
