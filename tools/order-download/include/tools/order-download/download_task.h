// One download on a worker thread: it fetches the records of a kind from the
// client library (settled orders a page of 400 at a time, with a retry box
// for a failed page; unsettled orders and refunds in one call), hands them to
// the file writers, shows the result and gives the dialog back its idle
// state.
#ifndef TOOLS_ORDER_DOWNLOAD_DOWNLOAD_TASK_H_
#define TOOLS_ORDER_DOWNLOAD_DOWNLOAD_TASK_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/files/identity.h"
#include "tools/order-download/message_box.h"
#include "tools/order-download/worker_thread.h"

namespace halvet {

// Records asked for with every page of settled orders.
constexpr int kPageSize = 400;

// The count a paged download shows: kPageSize for every page received,
// whatever the page held. In 64 bits, as a server may page without end.
class PageProgress {
 public:
  explicit PageProgress(std::int64_t count = 0) : count_(count) {}
  void PageReceived() { count_ += kPageSize; }
  // The status line's text for the count.
  std::string Text() const;

 private:
  std::int64_t count_;
};

// The download dialog as the worker reaches it. Every call comes from the
// worker thread.
class TaskUi {
 public:
  virtual ~TaskUi() = default;
  // Shows text in the status line.
  virtual void SetStatus(const std::string& text) = 0;
  // Shows a box owned by no window and returns its answer once it is closed.
  virtual BoxAnswer ShowBox(const Box& box) = 0;
  // The end of every download, after its box: the status line emptied, the
  // Download button enabled and the dialog no longer busy.
  virtual void Finished() = 0;
};

// The program file's name without its extension: the retry box's caption.
std::string ApplicationTitle();

class CDownloadTask {
 public:
  CDownloadTask(int kind, bool keepSerial);
  virtual ~CDownloadTask() = default;
  CDownloadTask(const CDownloadTask&) = delete;
  CDownloadTask& operator=(const CDownloadTask&) = delete;

  void SetBeginDate(const std::string& date) { m_strBegin = date; }
  void SetEndDate(const std::string& date) { m_strEnd = date; }
  void SetSettleDate(const std::string& date) { m_strSettle = date; }
  void SetUi(TaskUi* ui) { m_pUi = ui; }

  // Runs the download, shows its result box and ends with TaskUi::Finished.
  // True when the download succeeded.
  bool Run();

  // Asks a running download to end: the page loop stops after the call in
  // flight and no box is shown any more. Any thread may call it.
  void RequestStop() { m_bStop = true; }
  bool StopRequested() const { return m_bStop; }

  bool DownloadSettledByTradeDate();
  bool DownloadSettledBySettleDate();
  bool DownloadUnsettled();
  bool DownloadRefunds();

  std::string m_strDir;  // where the files go; UTF-8 as the file system takes it
  // Whose rights m_strDir is walked with (files::Place); none for the
  // thread's own.
  std::optional<files::Identity> m_dirRights;
  bool m_bKeepSerial;
  std::string m_strSettle;  // dates as typed (digits)
  std::string m_strEnd;
  std::string m_strBegin;
  std::string m_strError;  // UTF-8
  int m_nKind;

 private:
  bool DownloadPaged(bool bySettleDate);
  // Opens both files, writes the header and runs writer; closes both files.
  template <typename Writer>
  bool WriteFiles(const std::string& today, Writer writer);
  void SetStatus(const std::string& text);
  BoxAnswer ShowBox(const Box& box);

  TaskUi* m_pUi = nullptr;
  std::atomic<bool> m_bStop{false};
};

// The thread's entry: runs the task.
int DownloadThreadProc(CDownloadTask* task);

// Starts task on a thread of its own, with ui as the task's UI. The thread
// keeps both until the task has run, so that it may outlive its starter; it
// then sets end. On false, *error says why and no thread runs.
bool StartDownloadThread(std::shared_ptr<CDownloadTask> task, std::shared_ptr<TaskUi> ui,
                         std::shared_ptr<WorkerEnd> end, std::thread* thread, std::string* error);

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_DOWNLOAD_TASK_H_
