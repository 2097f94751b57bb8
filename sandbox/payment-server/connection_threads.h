// The payment server's connection threads.
#ifndef SANDBOX_PAYMENT_SERVER_CONNECTION_THREADS_H_
#define SANDBOX_PAYMENT_SERVER_CONNECTION_THREADS_H_

#include <httplib.h>
#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>

namespace sandbox {

// Runs each connection on a thread of its own, up to a bound; beyond it
// connections wait for a thread to finish. A client that connects and sends
// nothing then holds up its own thread only, until the read time-out.
class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(int most) : most_(most) {}
  ~ConnectionThreads() override { shutdown(); }

  void enqueue(std::function<void()> task) override;
  void shutdown() override;

 private:
  static constexpr std::size_t kStackBytes = 512 * 1024;

  struct Worker {
    ConnectionThreads* owner = nullptr;
    pthread_t thread{};
    std::function<void()> task;
    bool done = false;
  };

  static void* Run(void* arg);

  // Joins the threads that have ended. Called with mu_ held; a thread that
  // has marked itself done takes no lock again.
  void Reap();

  const int most_;
  std::mutex mu_;
  std::condition_variable idle_;
  std::list<Worker> workers_;
  std::deque<std::function<void()>> waiting_;
  int running_ = 0;
};

}  // namespace sandbox

#endif  // SANDBOX_PAYMENT_SERVER_CONNECTION_THREADS_H_
