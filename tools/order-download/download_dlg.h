// The download dialog: the kind of download, its dates, the keep-serial box;
// "下载订单" checks the input, asks for the directory and hands a task to a
// worker thread. One download runs at a time; closing while one runs stops
// it after the library call in flight and waits for it.
#ifndef TOOLS_ORDER_DOWNLOAD_DOWNLOAD_DLG_H_
#define TOOLS_ORDER_DOWNLOAD_DOWNLOAD_DLG_H_

#include <QString>
#include <memory>
#include <thread>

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
  // Stops a download that still runs and waits for it.
  ~CDownloadDlg() override;

  // Esc, the close box and "关  闭".
  void reject() override;

  const DownloadForm& form() const { return m_form; }
  bool busy() const { return m_bBusy; }

  // Stops a running download after the library call in flight and waits for
  // its thread; returns at once when none runs.
  void StopDownload();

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
  std::unique_ptr<CDownloadTask> m_pTask;
  std::unique_ptr<TaskUiBridge> m_pBridge;
  std::thread m_worker;
  unsigned m_taskSerial = 0;
  QPushButton* m_btnDownload;
  QLabel* m_status;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_DOWNLOAD_DLG_H_
