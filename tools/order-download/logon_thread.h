// The logon's library calls on a thread of their own, so that the logon
// dialog keeps painting and can be closed while the bank keeps it waiting:
// a library call cannot be cancelled and may last the library's hour-long
// time-outs.
#ifndef TOOLS_ORDER_DOWNLOAD_LOGON_THREAD_H_
#define TOOLS_ORDER_DOWNLOAD_LOGON_THREAD_H_

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/order-download/login_form.h"
#include "tools/order-download/worker_thread.h"

namespace halvet {

class LogonThread {
 public:
  LogonThread() = default;
  // Ends a thread that still runs as End(kWorkerWait) does.
  ~LogonThread();
  LogonThread(const LogonThread&) = delete;
  LogonThread& operator=(const LogonThread&) = delete;

  // Runs form->DoLogin() on a thread that keeps form until it returns; then
  // done runs on context's thread, unless End came first. One logon at a
  // time. On false, *error says why and no thread runs.
  bool Start(std::shared_ptr<LoginForm> form, QObject* context, std::function<void()> done,
             std::string* error);

  // Waits at most wait for the thread to end. Returns null once it has
  // ended, or the end of a thread still inside a library call, left running
  // on its own and reaching nothing of context any more.
  std::shared_ptr<WorkerEnd> End(std::chrono::milliseconds wait);

 private:
  // Whether done may still be posted, shared with the thread.
  struct Notice {
    std::mutex mu;
    bool wanted = true;
  };

  std::shared_ptr<Notice> notice_;
  std::shared_ptr<WorkerEnd> end_;
  std::thread thread_;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_LOGON_THREAD_H_
