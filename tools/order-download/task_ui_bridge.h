// The download dialog as its worker thread reaches it: every change reaches
// the widgets as a queued call on the GUI thread, never from the worker; a
// box is shown by the GUI thread while the worker waits for its answer.
#ifndef TOOLS_ORDER_DOWNLOAD_TASK_UI_BRIDGE_H_
#define TOOLS_ORDER_DOWNLOAD_TASK_UI_BRIDGE_H_

#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "tools/order-download/box_presenter.h"
#include "tools/order-download/download_task.h"

namespace halvet {

// Made with std::make_shared: a box's answer reaches the bridge only while
// it lives.
class TaskUiBridge : public TaskUi, public std::enable_shared_from_this<TaskUiBridge> {
 public:
  // The callbacks run on context's thread, and only while context lives.
  TaskUiBridge(QObject* context, BoxPresenter& boxes, std::function<void(const QString&)> setStatus,
               std::function<void()> finished);

  void SetStatus(const std::string& text) override;
  BoxAnswer ShowBox(const Box& box) override;
  void Finished() override;

  // GUI thread: closes the box the worker waits for, if any, answering it as
  // a dismissed box. From its return on the worker reaches nothing of the
  // GUI: no box, status or end is shown any more, so the bridge may outlive
  // its context.
  void Stop();

 private:
  struct Pending {
    bool done = false;
    BoxAnswer answer = BoxAnswer::kOk;
    std::function<void()> dismiss;
  };
  void Resolve(const std::shared_ptr<Pending>& pending, BoxAnswer answer);

  QObject* context_;
  BoxPresenter& boxes_;
  std::function<void(const QString&)> setStatus_;
  std::function<void()> finished_;

  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::shared_ptr<Pending> pending_;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_TASK_UI_BRIDGE_H_
