/*
 * Fetches order records through the library's query calls on a worker thread, then writes them
 * into a data file and a summary file. The kind given at construction picks the branch in Run:
 * both settled kinds share one page loop, while unsettled orders and refunds each take a single
 * call. A branch reports failure by returning false with its reason in m_strError, and Run turns
 * the outcome into the closing box before it calls Finished. Files are opened only once records
 * are in hand, so a failed or empty query creates none.
 */
#include "tools/order-download/download_task.h"

#include <errno.h>

#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include "library_message.h"
#include "melvane.h"
#include "tools/common/gbk.h"
#include "tools/order-download/download_files.h"
#include "tools/order-download/download_form.h"
#include "tools/order-download/texts.h"

namespace halvet {

namespace {

// format with its one "%d" or "%s" replaced by value.
std::string Fill(const char* format, const std::string& value) {
  // Only the first '%' and the character after it are replaced, and value goes in as plain text,
  // so a '%' inside a library message is never read as a format.
  std::string text = format;
  const size_t at = text.find('%');
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// A result buffer of the library, given back on every path.
class ResultText {
 public:
  ResultText() = default;
  ~ResultText() { FreeBuffer(text_); }
  // The source is left null, so two destructors never free the same buffer.
  ResultText(ResultText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  ResultText(const ResultText&) = delete;
  ResultText& operator=(const ResultText&) = delete;
  // For the library to fill. A buffer already held would be overwritten without being freed, so
  // each object takes one call's result.
  char** out() { return &text_; }
  std::string_view view() const { return text_ == nullptr ? std::string_view() : text_; }

 private:
  char* text_ = nullptr;
};

// The pages of a paged download, kept apart and in order as the library's
// own result buffers until the files are written, so that the records are
// never copied and never held twice while the store grows.
class PageStore {
 public:
  // Keeps page unless it is empty.
  void Keep(ResultText page) {
    const std::string_view text = page.view();
    if (text.empty()) return;
    // The move hands over the pointer, not the characters, so text still points at valid memory
    // here and when buffers_ grows later.
    buffers_.push_back(std::move(page));
    pages_.push_back(text);
  }
  bool empty() const { return pages_.empty(); }
  const std::vector<std::string_view>& pages() const { return pages_; }

 private:
  std::vector<ResultText> buffers_;
  // Views into the text that buffers_ owns, in the order of arrival.
  std::vector<std::string_view> pages_;
};

}  // namespace

std::string PageProgress::Text() const { return Fill(texts::kDownloaded, std::to_string(count_)); }

std::string ApplicationTitle() {
  std::string name = program_invocation_short_name;
  // Cuts the last extension only: "a.b.exe" gives "a.b". A leading dot stays, or ".tool" would
  // leave an empty title.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

CDownloadTask::CDownloadTask(int kind, bool keepSerial)
    : m_bKeepSerial(keepSerial), m_nKind(kind) {}

void CDownloadTask::SetStatus(const std::string& text) {
  if (m_pUi != nullptr) m_pUi->SetStatus(text);
}

BoxAnswer CDownloadTask::ShowBox(const Box& box) {
  // Once the dialog is closing, nobody is left to answer.
  if (m_pUi == nullptr || StopRequested()) return DismissAnswer(box.buttons);
  return m_pUi->ShowBox(box);
}

bool CDownloadTask::Run() {
  bool ok = false;
  try {
    switch (m_nKind) {
      case kSettledByTradeDate:
        ok = DownloadSettledByTradeDate();
        break;
      case kSettledBySettleDate:
        ok = DownloadSettledBySettleDate();
        break;
      case kUnsettled:
        ok = DownloadUnsettled();
        break;
      case kRefunds:
        ok = DownloadRefunds();
        break;
      default:
        // ok is still false, so this ends in the stop box like any failed download.
        m_strError = texts::kBadKind;
        break;
    }
  } catch (const std::exception&) {
    // Nothing may leave the worker thread.
    m_strError = texts::kUnknownException;
    ok = false;
  }
  if (ok) {
    ShowBox({texts::kSucceeded + m_strDir, texts::kCaption, BoxButtons::kOk, BoxIcon::kNone});
  } else {
    ShowBox({m_strError, texts::kCaption, BoxButtons::kOk, BoxIcon::kStop});
  }
  // Comes after the result box has been answered, on success and failure alike.
  if (m_pUi != nullptr) m_pUi->Finished();
  return ok;
}

bool CDownloadTask::DownloadSettledByTradeDate() { return DownloadPaged(false); }

bool CDownloadTask::DownloadSettledBySettleDate() { return DownloadPaged(true); }

bool CDownloadTask::DownloadPaged(bool bySettleDate) {
  // The library takes GBK, while the file names in WriteFiles use the members as they are. The
  // locals keep the c_str() pointers valid for every page.
  const std::string begin = tools::Utf8ToGbk(m_strBegin);
  const std::string end = tools::Utf8ToGbk(m_strEnd);
  const std::string settle = tools::Utf8ToGbk(m_strSettle);
  PageStore store;
  // The queries take no page position, so the library holds it; without the reset this download
  // could go on from where an earlier one stopped.
  PageReset();
  PageProgress progress;
  while (HasNextPage() != 0) {
    // Shown before the request, so it counts the pages already received: 900 records show 0, 400
    // and 800.
    SetStatus(progress.Text());
    // A new holder on each pass, so whatever a failed call left is released before the retry.
    ResultText page;
    int status;
    if (bySettleDate) {
      status = m_bKeepSerial ? QueryTransactByPageSQ(settle.c_str(), kPageSize, page.out())
                             : QueryTransactByPage(settle.c_str(), kPageSize, page.out());
    } else {
      status = m_bKeepSerial
                   ? QuerySettledOrderByPageSQ(begin.c_str(), end.c_str(), kPageSize, page.out())
                   : QuerySettledOrderByPage(begin.c_str(), end.c_str(), kPageSize, page.out());
    }
    if (status == 0) {
      store.Keep(std::move(page));
      progress.PageReceived();
    } else {
      m_strError = LibraryMessage(status);
      const Box retry{Fill(texts::kPageFailed, m_strError), ApplicationTitle(),
                      BoxButtons::kRetryCancel, BoxIcon::kNone};
      // Retry goes round the loop again for the same page, without a limit. Cancel leaves
      // m_strError in place for the box in Run.
      if (ShowBox(retry) != BoxAnswer::kRetry) return false;
    }
    // The dialog is closing: end after the call in flight.
    if (StopRequested()) return false;
  }
  if (store.empty()) {
    m_strError = texts::kNoSettled;
    return false;
  }
  return WriteFiles("", [&](OutputFile& data, OutputFile& summary) {
    return WriteSettledRecords(data, summary, store.pages(), &m_strError, m_bKeepSerial,
                               bySettleDate);
  });
}

bool CDownloadTask::DownloadUnsettled() {
  // Taken once before the query, so both file names and the summary header carry the same date
  // even if midnight passes during the call.
  const std::string today = GetTodayString();
  ResultText text;
  const int status = QueryUnsettledOrder(text.out());
  if (status != 0) {
    m_strError = LibraryMessage(status);
    return false;
  }
  if (text.view().empty()) {
    m_strError = texts::kNoUnsettled;
    return false;
  }
  // Capturing text by reference works because WriteFiles runs the writer before it returns.
  return WriteFiles(today, [&](OutputFile& data, OutputFile& summary) {
    return WriteUnsettledRecords(data, summary, text.view(), &m_strError);
  });
}

bool CDownloadTask::DownloadRefunds() {
  const std::string begin = tools::Utf8ToGbk(m_strBegin);
  const std::string end = tools::Utf8ToGbk(m_strEnd);
  ResultText text;
  const int status = QueryRefund(begin.c_str(), end.c_str(), text.out());
  if (status != 0) {
    m_strError = LibraryMessage(status);
    return false;
  }
  if (text.view().empty()) {
    m_strError = texts::kNoRefunds;
    return false;
  }
  return WriteFiles("", [&](OutputFile& data, OutputFile& summary) {
    return WriteRefundRecords(data, summary, text.view(), &m_strError);
  });
}

template <typename Writer>
bool CDownloadTask::WriteFiles(const std::string& today, Writer writer) {
  const DownloadFileNames names =
      FileNames(m_nKind, m_strDir, m_strBegin, m_strEnd, m_strSettle, today);
  const files::Identity* rights = m_dirRights ? &*m_dirRights : nullptr;
  OutputFile data, summary;
  // The data file is opened first; if the summary then fails to open, an empty data file stays
  // behind.
  if (!data.Open(names.data, rights, &m_strError) ||
      !summary.Open(names.summary, rights, &m_strError)) {
    return false;
  }
  try {
    // The header must be written before the writer adds its records to the same summary.
    WriteSummaryHeader(summary, m_nKind, tools::Utf8ToGbk(m_strBegin), tools::Utf8ToGbk(m_strEnd),
                       tools::Utf8ToGbk(m_strSettle), today);
  } catch (const FileError& e) {
    m_strError = GetExceptionMessage(e);
    return false;
  }
  return writer(data, summary);
}

int DownloadThreadProc(CDownloadTask* task) {
  task->Run();
  return 0;
}

bool StartDownloadThread(std::shared_ptr<CDownloadTask> task, std::shared_ptr<TaskUi> ui,
                         std::shared_ptr<WorkerEnd> end, std::thread* thread, std::string* error) {
  // The task keeps only a raw pointer, set before the thread starts so that Run finds it. The
  // thread's lambda holds shared references to both objects, which keeps the UI alive for as long
  // as Run uses it.
  task->SetUi(ui.get());
  if (StartWorkerThread([task, ui] { DownloadThreadProc(task.get()); }, std::move(end), thread,
                        error)) {
    return true;
  }
  // No thread holds the UI now, and the task may outlive it.
  task->SetUi(nullptr);
  return false;
}

}  // namespace halvet
