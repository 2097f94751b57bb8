/*
 * Runs a form's logon on a worker thread and queues done for context's thread afterwards. The
 * worker and End share a Notice, whose lock settles whether done is still posted.
 */
#include "logon_thread.h"

#include <QMetaObject>
#include <utility>

namespace halvet {

LogonThread::~LogonThread() { End(kWorkerWait); }

bool LogonThread::Start(std::shared_ptr<LoginForm> form, QObject* context,
                        std::function<void()> done, std::string* error) {
  auto notice = std::make_shared<Notice>();
  auto end = std::make_shared<WorkerEnd>();
  const bool started = StartWorkerThread(
      [form = std::move(form), context, done = std::move(done), notice]() mutable {
        form->DoLogin();
        // Posted under the lock, so that nothing is posted once End has
        // given up on the thread.
        std::lock_guard<std::mutex> lock(notice->mu);
        if (notice->wanted) {
          QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
        }
      },
      end, &thread_, error);
  // The members change only after a successful start.
  if (!started) return false;
  notice_ = std::move(notice);
  end_ = std::move(end);
  return true;
}

std::shared_ptr<WorkerEnd> LogonThread::End(std::chrono::milliseconds wait) {
  // With no thread, notice_ may be null, so this comes before the lock.
  if (!thread_.joinable()) return nullptr;
  {
    // Released before the join, as the worker takes the same lock before it ends.
    std::lock_guard<std::mutex> lock(notice_->mu);
    notice_->wanted = false;
  }
  notice_.reset();
  return JoinOrLeave(&thread_, std::move(end_), wait);
}

}  // namespace halvet
