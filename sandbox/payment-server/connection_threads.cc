/*
 * Starts a thread for a task while fewer than the bound are running and queues the task otherwise.
 * A worker goes on with queued tasks until none is left, then marks itself done, and the next
 * enqueue or shutdown joins it.
 */
#include "connection_threads.h"

#include <utility>

namespace sandbox {

void ConnectionThreads::enqueue(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mu_);
  Reap();
  if (running_ >= most_) {
    waiting_.push_back(std::move(task));
    return;
  }
  workers_.emplace_back();
  // The thread keeps this address, which a list leaves valid while other workers come and go.
  Worker& worker = workers_.back();
  worker.owner = this;
  worker.task = std::move(task);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Small stacks, so that many connections fit a 32-bit process too.
  pthread_attr_setstacksize(&attr, kStackBytes);
  const int failed = pthread_create(&worker.thread, &attr, &ConnectionThreads::Run, &worker);
  pthread_attr_destroy(&attr);
  if (failed != 0) {
    // No thread to be had: the connection waits for one that ends.
    waiting_.push_back(std::move(worker.task));
    workers_.pop_back();
    return;
  }
  // Safe after the thread's start, because a worker needs mu_ before it can count itself out.
  ++running_;
}

void ConnectionThreads::shutdown() {
  std::unique_lock<std::mutex> lock(mu_);
  idle_.wait(lock, [this] { return running_ == 0; });
  Reap();
}

void* ConnectionThreads::Run(void* arg) {
  Worker& worker = *static_cast<Worker*>(arg);
  ConnectionThreads& self = *worker.owner;
  for (;;) {
    worker.task();
    std::lock_guard<std::mutex> lock(self.mu_);
    // Finding the queue empty and leaving happen under one lock, so no task can be queued in
    // between for a worker that is ending.
    if (self.waiting_.empty()) {
      worker.task = nullptr;
      worker.done = true;
      --self.running_;
      self.idle_.notify_all();
      return nullptr;
    }
    worker.task = std::move(self.waiting_.front());
    self.waiting_.pop_front();
  }
}

void ConnectionThreads::Reap() {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (!it->done) {
      ++it;
      continue;
    }
    pthread_join(it->thread, nullptr);
    it = workers_.erase(it);
  }
}

}  // namespace sandbox
