/*
 * Carries the worker's calls to the GUI thread as queued events, and the answers to boxes back.
 * SetStatus and Finished post and return, while ShowBox posts and then sleeps until Resolve or
 * Stop marks its Pending as done; whichever comes first settles the answer. mu_ guards stopping_,
 * pending_ and the fields of Pending.
 */
#include "task_ui_bridge.h"

#include <QMetaObject>
#include <utility>

namespace halvet {

TaskUiBridge::TaskUiBridge(QObject* context, BoxPresenter& boxes,
                           std::function<void(const QString&)> setStatus,
                           std::function<void()> finished)
    : context_(context),
      boxes_(boxes),
      setStatus_(std::move(setStatus)),
      finished_(std::move(finished)) {}

void TaskUiBridge::SetStatus(const std::string& text) {
  // Posted under the lock, so that nothing is posted once Stop has returned.
  std::lock_guard<std::mutex> guard(mu_);
  if (stopping_) return;
  QMetaObject::invokeMethod(
      context_, [f = setStatus_, t = QString::fromUtf8(text.c_str())] { f(t); },
      Qt::QueuedConnection);
}

void TaskUiBridge::Finished() {
  std::lock_guard<std::mutex> guard(mu_);
  if (stopping_) return;
  QMetaObject::invokeMethod(context_, finished_, Qt::QueuedConnection);
}

BoxAnswer TaskUiBridge::ShowBox(const Box& box) {
  std::unique_lock<std::mutex> lock(mu_);
  if (stopping_) return DismissAnswer(box.buttons);
  auto pending = std::make_shared<Pending>();
  // Set beforehand, so that Stop has only to mark the box done.
  pending->answer = DismissAnswer(box.buttons);
  pending_ = pending;
  QMetaObject::invokeMethod(
      context_,
      [self = weak_from_this(), pending, box] {
        // The worker may have ended and let go of the bridge meanwhile.
        const std::shared_ptr<TaskUiBridge> bridge = self.lock();
        if (!bridge) return;
        {
          std::lock_guard<std::mutex> guard(bridge->mu_);
          if (pending->done) return;  // stopped before the box could show
        }
        // The presenter may answer at once; nothing is locked meanwhile.
        std::function<void()> dismiss = bridge->boxes_.Open(box, [self, pending](BoxAnswer answer) {
          if (const auto b = self.lock()) b->Resolve(pending, answer);
        });
        std::lock_guard<std::mutex> guard(bridge->mu_);
        pending->dismiss = std::move(dismiss);
      },
      Qt::QueuedConnection);
  // Waiting releases mu_, which the GUI thread needs to show and answer the box; the condition
  // also covers spurious wake-ups.
  cv_.wait(lock, [&] { return pending->done; });
  pending_.reset();
  return pending->answer;
}

void TaskUiBridge::Resolve(const std::shared_ptr<Pending>& pending, BoxAnswer answer) {
  {
    std::lock_guard<std::mutex> guard(mu_);
    if (pending->done) return;
    pending->done = true;
    pending->answer = answer;
  }
  cv_.notify_all();
}

void TaskUiBridge::Stop() {
  std::function<void()> dismiss;
  {
    std::lock_guard<std::mutex> guard(mu_);
    stopping_ = true;
    if (pending_ && !pending_->done) {
      pending_->done = true;
      // Called only after mu_ is released, in case dismissing leads back into Resolve. It is empty
      // when the box has not opened yet; the queued call then finds done set and opens nothing.
      dismiss = std::move(pending_->dismiss);
    }
  }
  cv_.notify_all();
  if (dismiss) dismiss();
}

}  // namespace halvet
