/*
 * Passes blocks between threads through a deque under one mutex, which is released before the
 * blocks run.
 */
#include "platform/foundation/PerformQueue.h"

#include <utility>

namespace foundation {

PerformQueue::PerformQueue(Wake wake) : wake_(std::move(wake)) {}

bool PerformQueue::perform(Block block) {
  const std::lock_guard lock(mutex_);
  if (closed_) return false;
  const bool wasEmpty = blocks_.empty();
  blocks_.push_back(std::move(block));
  // One wake-up runs everything that waits, so only the first block wakes.
  if (wasEmpty && wake_) wake_();
  arrived_.notify_all();
  return true;
}

bool PerformQueue::waitForBlock(std::chrono::duration<double> timeout) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [this] { return !blocks_.empty(); });
}

std::size_t PerformQueue::runPending() {
  std::deque<Block> due;
  {
    const std::lock_guard lock(mutex_);
    // Taken out whole, so a running block may call perform() without deadlock.
    due.swap(blocks_);
  }
  for (auto& block : due) block();
  return due.size();
}

void PerformQueue::close() {
  // Declared before the lock, so the dropped blocks are destroyed after it is released.
  std::deque<Block> dropped;
  const std::lock_guard lock(mutex_);
  closed_ = true;
  dropped.swap(blocks_);
}

}  // namespace foundation
