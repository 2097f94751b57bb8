// The download dialog: the kind of download, its dates, the keep-serial box;
// "下载订单" checks the input, asks for the directory and hands a task to a
// worker thread. One download runs at a time; closing while one runs stops
// it after the library call in flight and ends the dialog at once, the
// worker being waited for afterwards (EndWorker). The dialog blocks only its
// own windows, so that the worker's boxes, which have no owner, stay usable
// while it runs.
#ifndef TOOLS_ORDER_DOWNLOAD_DOWNLOAD_DLG_H_
#define TOOLS_ORDER_DOWNLOAD_DOWNLOAD_DLG_H_

#include <QCursor>
#include <QString>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "tools/common/dialog_template.h"
#include "tools/order-download/box_presenter.h"
#include "tools/order-download/download_form.h"
#include "tools/order-download/download_task.h"

class QPushButton;
class QLabel;

namespace halvet {

class TaskUiBridge;

enum {
  IDD_DOWNLOAD = 130,
  IDC_BY_TRADE_DATE = 1018,
  IDC_BY_SETTLE_DATE = 1019,
  IDC_BEGIN_DATE = 1020,
  IDC_END_DATE = 1021,
  IDC_SETTLE_DATE = 1022,
  IDC_STATUS = 1023,
  IDC_UNSETTLED = 1024,
  IDC_REFUNDS = 1025,
  IDC_REFUND_BEGIN = 1026,
  IDC_REFUND_END = 1027,
  IDC_KEEP_SERIAL = 1028,
  IDC_HELP_BUTTON = 3,
};

class CDownloadDlg : public tools::ResourceDialog {
  Q_OBJECT

 public:
  // Reads the configuration file.
  explicit CDownloadDlg(BoxPresenter& boxes, QWidget* parent = nullptr);
  // Ends a worker that still runs as EndWorker does.
  ~CDownloadDlg() override;

  // Runs the dialog modally to its own windows only: the worker's boxes,
  // owned by no window, take input while it runs.
  int exec() override;

  // Esc, the close box and "关  闭".
  void reject() override;

  const DownloadForm& form() const { return m_form; }
  bool busy() const { return m_bBusy; }

  // Stops a running download after the library call in flight, closing its
  // box, and makes the dialog idle; returns at once, without waiting for the
  // worker.
  void StopDownload();

  // Stops a running download and waits at most wait for its worker to end.
  // Returns the end of a worker still inside a library call after that,
  // left running on its own; null when no worker runs any more.
  std::shared_ptr<WorkerEnd> EndWorker(std::chrono::milliseconds wait);

 signals:
  // Every text the status line shows, in order.
  void statusChanged(const QString& text);

 private:
  void OnInitDialog();
  void OnOK();
  void OnCancel();
  void OnHelpButton();
  void UpdateControls();
  bool ValidateInput();
  void UpdateData(bool save);
  void BeginBusy();
  bool StartDownloadThread(std::unique_ptr<CDownloadTask> task);
  void OnTaskFinished(unsigned serial);
  void EndBusy();
  void SetStatusText(const QString& text);

  BoxPresenter& m_boxes;
  DownloadForm m_form;
  bool m_bBusy = false;
  // The latest download's task, its bridge to the dialog and its thread,
  // until the thread is joined or left running.
  std::shared_ptr<CDownloadTask> m_pTask;
  std::shared_ptr<TaskUiBridge> m_pBridge;
  std::shared_ptr<WorkerEnd> m_workerEnd;
  std::thread m_worker;
  // Controls whose own cursor the wait cursor replaces while busy.
  std::vector<std::pair<QWidget*, QCursor>> m_ownCursors;
  unsigned m_taskSerial = 0;
  QPushButton* m_btnDownload;
  QLabel* m_status;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_DOWNLOAD_DLG_H_
