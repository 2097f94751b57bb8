// The program's worker threads, for the library's calls that may take long:
// each is started with an end to wait for, and a thread still inside a call
// when its dialog ends is left running rather than waited for without end.
#ifndef TOOLS_ORDER_DOWNLOAD_WORKER_THREAD_H_
#define TOOLS_ORDER_DOWNLOAD_WORKER_THREAD_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace halvet {

// How long the end of a dialog waits for a stopped worker's library call in
// flight before the worker is left running.
constexpr std::chrono::milliseconds kWorkerWait{3000};

// The end of a worker thread, which any thread can wait for, also once the
// thread has been left running.
class WorkerEnd {
 public:
  // The thread has let go of everything its work held.
  void Set();
  // True once Set has run; waits at most timeout for it.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool ended_ = false;
};

// Joins thread when end comes within wait and returns null; otherwise leaves
// the thread running, stuck in a call that may never return and keeping what
// it uses, and returns end for the caller to wait on further.
std::shared_ptr<WorkerEnd> JoinOrLeave(std::thread* thread, std::shared_ptr<WorkerEnd> end,
                                       std::chrono::milliseconds wait);

// Runs work on a thread of its own, which lets go of work and all it holds
// before it sets end, so that whoever waits for the end may count on nothing
// of it being in use. On false, *error says why and no thread runs.
bool StartWorkerThread(std::function<void()> work, std::shared_ptr<WorkerEnd> end,
                       std::thread* thread, std::string* error);

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_WORKER_THREAD_H_
