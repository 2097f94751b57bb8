/*
 * Runs work on a thread whose end can be awaited with a timeout, which std::thread::join cannot
 * do.
 */
#include "tools/order-download/worker_thread.h"

#include <system_error>
#include <utility>

#include "tools/order-download/texts.h"

namespace halvet {

void WorkerEnd::Set() {
  std::lock_guard<std::mutex> lock(mu_);
  ended_ = true;
  cv_.notify_all();
}

bool WorkerEnd::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, timeout, [this] { return ended_; });
}

std::shared_ptr<WorkerEnd> JoinOrLeave(std::thread* thread, std::shared_ptr<WorkerEnd> end,
                                       std::chrono::milliseconds wait) {
  if (end->WaitFor(wait)) {
    // The end was signalled after work finished, so this join is brief.
    thread->join();
    return nullptr;
  }
  // The thread runs on; the returned end lets the caller wait again.
  thread->detach();
  return end;
}

bool StartWorkerThread(std::function<void()> work, std::shared_ptr<WorkerEnd> end,
                       std::thread* thread, std::string* error) {
  try {
    *thread = std::thread([work = std::move(work), end = std::move(end)]() mutable {
      work();
      // Destroys what work captured before the end is signalled, so a waiter never overlaps those
      // destructors.
      work = nullptr;
      end->Set();
    });
    return true;
  } catch (const std::system_error& e) {
    *error = std::string(texts::kCreateThreadFailed) + ": " + e.code().message();
    return false;
  }
}

}  // namespace halvet
