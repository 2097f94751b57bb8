// The main queue and once-only initialisation. The main queue is serial: its
// blocks run on the main thread (the process's first thread), one at a time in
// the order they were queued, when the host's event loop drains it. A host
// gives the queue a wake-up that schedules a call of drain() in its own loop;
// a host without a loop (a test) calls drain() itself.
#ifndef PLATFORM_FOUNDATION_DISPATCH_H_
#define PLATFORM_FOUNDATION_DISPATCH_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace foundation {

using DispatchBlock = std::function<void()>;

// True on the process's first thread, the one the main queue runs on.
bool IsMainThread();

class DispatchQueue {
 public:
  DispatchQueue();
  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  // Queues the block and returns at once; any thread.
  void async(DispatchBlock block);

  // Queues the block and waits until the main thread has run it; an
  // exception it throws is rethrown here. Never called on the main thread,
  // where it would wait for itself: that is a programming error and aborts.
  void sync(const DispatchBlock& block);

  // The host's side. Runs, on the main thread, the blocks queued before the
  // call, in order; blocks queued meanwhile wait for the next call (and call
  // the wake-up). Returns how many ran. An exception from a block leaves the
  // blocks after it queued and reaches the caller. Aborts off the main thread.
  size_t drain();

  // Called, on the queuing thread, after each block is queued; empty for
  // none. It must not run the queue itself, only schedule drain().
  void setWakeUp(std::function<void()> wakeUp);

 private:
  std::mutex mutex_;
  std::deque<DispatchBlock> blocks_;
  std::function<void()> wakeUp_;
};

// The main queue.
DispatchQueue& dispatch_get_main_queue();

inline void dispatch_async(DispatchQueue& queue, DispatchBlock block) {
  queue.async(std::move(block));
}
inline void dispatch_sync(DispatchQueue& queue, const DispatchBlock& block) { queue.sync(block); }

// Runs the block exactly once per predicate, however many threads call at
// the same time; the others wait until it has run.
using dispatch_once_t = std::once_flag;
void dispatch_once(dispatch_once_t* predicate, const DispatchBlock& block);

}  // namespace foundation

#endif  // PLATFORM_FOUNDATION_DISPATCH_H_
