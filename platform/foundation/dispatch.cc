/*
 * Blocks from any thread enter a deque under a mutex and leave it one at a time in drain() on the
 * main thread. sync() is built on async(): it queues a wrapper and sleeps until a drain has run
 * it. Blocks and the wake-up are called with the queue's mutex released, so a block may queue
 * more.
 */
#include "platform/foundation/dispatch.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace foundation {

namespace {

void RequireMainThread(const char* what) {
  if (IsMainThread()) return;
  std::fprintf(stderr, "foundation: %s of the main queue off the main thread\n", what);
  std::abort();
}

}  // namespace

// On Linux the first thread's id equals the process id.
bool IsMainThread() { return gettid() == getpid(); }

DispatchQueue::DispatchQueue() = default;
DispatchQueue::~DispatchQueue() = default;

void DispatchQueue::async(DispatchBlock block) {
  std::function<void()> wakeUp;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.push_back(std::move(block));
    wakeUp = wakeUp_;
  }
  if (wakeUp) wakeUp();
}

void DispatchQueue::sync(const DispatchBlock& block) {
  if (IsMainThread()) {
    std::fprintf(stderr, "foundation: sync onto the main queue from the main thread\n");
    std::abort();
  }
  std::mutex doneMutex;
  std::condition_variable doneChanged;
  bool done = false;
  std::exception_ptr failure;
  // The wrapper may refer to this frame's locals because the frame stays until done is set.
  async([&] {
    try {
      block();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(doneMutex);
    done = true;
    // Notified with the lock held, so the waiter cannot return and destroy the condition variable
    // during the call.
    doneChanged.notify_one();
  });
  std::unique_lock<std::mutex> lock(doneMutex);
  doneChanged.wait(lock, [&] { return done; });
  if (failure) std::rethrow_exception(failure);
}

size_t DispatchQueue::drain() {
  RequireMainThread("drain");
  size_t queued;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued = blocks_.size();
  }
  size_t ran = 0;
  while (ran < queued) {
    DispatchBlock block;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (blocks_.empty()) break;  // a nested drain took them
      block = std::move(blocks_.front());
      // Taken off before it runs, so a block that throws is not run again by the next drain.
      blocks_.pop_front();
    }
    ++ran;
    block();
  }
  return ran;
}

void DispatchQueue::setWakeUp(std::function<void()> wakeUp) {
  std::lock_guard<std::mutex> lock(mutex_);
  wakeUp_ = std::move(wakeUp);
}

DispatchQueue& dispatch_get_main_queue() {
  static DispatchQueue queue;
  return queue;
}

void dispatch_once(dispatch_once_t* predicate, const DispatchBlock& block) {
  std::call_once(*predicate, block);
}

}  // namespace foundation
