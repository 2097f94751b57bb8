/*
 * Shows the download dialog from a resource template, moves values between its controls and
 * m_form, and runs the chosen download on a worker thread. OnOK validates the input, settles the
 * directory, turns the dialog busy and passes a filled task to StartDownloadThread. The worker
 * reports through a TaskUiBridge, whose finish callback leads to OnTaskFinished, where the thread
 * is joined and the dialog becomes idle. m_worker being joinable marks a download not yet cleaned
 * up, while m_bBusy covers only what the user sees; StopDownload ends the second but not the
 * first.
 */
#include "download_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "help_dlg.h"
#include "select_dir_dlg.h"
#include "task_ui_bridge.h"
#include "tools/order-download/app_icon.h"
#include "tools/order-download/texts.h"

namespace halvet {

namespace {

const tools::DialogTemplate& Template() {
  static const tools::DialogTemplate t = {
      IDD_DOWNLOAD,
      texts::kCaption,
      224,
      235,
      "宋体",
      9,
      true,
      {
          {"IDC_BY_TRADE_DATE", IDC_BY_TRADE_DATE, tools::kRadioButton, 15, 15, 104, 10,
           "按交易日下载帐结帐订单", tools::kNoStyle, 0},
          {"IDC_BY_SETTLE_DATE", IDC_BY_SETTLE_DATE, tools::kRadioButton, 15, 60, 96, 10,
           "按结帐日下载结帐订单", tools::kNoStyle, 0},
          {"IDC_UNSETTLED", IDC_UNSETTLED, tools::kRadioButton, 15, 101, 72, 10, "下载未结帐订单",
           tools::kNoStyle, 0},
          {"IDC_REFUNDS", IDC_REFUNDS, tools::kRadioButton, 15, 127, 64, 10, "下载退款记录",
           tools::kNoStyle, 0},
          {"IDC_KEEP_SERIAL", IDC_KEEP_SERIAL, tools::kCheckBox, 16, 162, 157, 10,
           "保留银行流水号（仅对已结帐定单有效）", tools::kNoStyle, 0},
          {"IDC_BEGIN_DATE", IDC_BEGIN_DATE, tools::kEdit, 89, 30, 47, 12, "", tools::kNumber, 8},
          {"IDC_END_DATE", IDC_END_DATE, tools::kEdit, 154, 30, 45, 12, "", tools::kNumber, 8},
          {"IDC_SETTLE_DATE", IDC_SETTLE_DATE, tools::kEdit, 89, 75, 47, 12, "", tools::kNumber, 8},
          {"IDC_REFUND_BEGIN", IDC_REFUND_BEGIN, tools::kEdit, 89, 142, 47, 12, "", tools::kNumber,
           0},
          {"IDC_REFUND_END", IDC_REFUND_END, tools::kEdit, 154, 142, 45, 12, "", tools::kNumber, 0},
          // No button carries the default style; IDOK is the dialog's default
          // command, which Enter gives while no other button has the focus.
          {"IDOK", 1, tools::kDefPushButton, 27, 181, 50, 14, "下载订单", tools::kNoStyle, 0},
          {"IDCANCEL", 2, tools::kPushButton, 91, 181, 48, 14, "关  闭", tools::kNoStyle, 0},
          {"IDC_HELP_BUTTON", IDC_HELP_BUTTON, tools::kPushButton, 153, 181, 48, 14, "帮  助",
           tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 28, 32, 57, 8, "交易日期范围：", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 141, 32, 9, 8, "至", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 28, 77, 41, 8, "结帐日期：", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kGroupBox, 7, 7, 210, 199, "", tools::kNoStyle, 0},
          {"IDC_STATUS", IDC_STATUS, tools::kStatic, 7, 214, 210, 8, "已结帐订单下载",
           tools::kCentre, 0},
          {"IDC_STATIC", -1, tools::kStatic, 28, 143, 57, 8, "退款日期范围：", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 141, 144, 9, 8, "至", tools::kNoStyle, 0},
      }};
  return t;
}

// The radio buttons in kind order.
constexpr int kKindRadios[] = {IDC_BY_TRADE_DATE, IDC_BY_SETTLE_DATE, IDC_UNSETTLED, IDC_REFUNDS};

}  // namespace

CDownloadDlg::CDownloadDlg(BoxPresenter& boxes, QWidget* parent)
    : ResourceDialog(Template(), parent),
      m_boxes(boxes),
      m_btnDownload(Item<QPushButton>(1)),
      m_status(Item<QLabel>(IDC_STATUS)) {
  // Must come before OnInitDialog, which copies the form's values into the controls.
  m_form.LoadConfig();
  connect(m_btnDownload, &QPushButton::clicked, this, &CDownloadDlg::OnOK);
  connect(Item<QPushButton>(2), &QPushButton::clicked, this, &CDownloadDlg::reject);
  connect(Item<QPushButton>(IDC_HELP_BUTTON), &QPushButton::clicked, this,
          &CDownloadDlg::OnHelpButton);
  // Qt emits clicked for the user's clicks but not for setChecked, so code that checks a radio
  // button itself has to call UpdateControls afterwards, as OnInitDialog does.
  for (int id : kKindRadios) {
    connect(Item<QRadioButton>(id), &QRadioButton::clicked, this, &CDownloadDlg::UpdateControls);
  }
  OnInitDialog();
}

int CDownloadDlg::exec() {
  // Blocks the dialog's own chain of windows only.
  setWindowModality(Qt::WindowModal);
  // The modality is set before this call because Qt does not apply a change of it to a window
  // already visible.
  return ResourceDialog::exec();
}

// Destroying a std::thread that is still joinable terminates the program, so the worker has to be
// dealt with before the members go.
CDownloadDlg::~CDownloadDlg() { EndWorker(kWorkerWait); }

void CDownloadDlg::OnInitDialog() {
  m_form.m_nKind = kSettledByTradeDate;
  UpdateData(false);
  setWindowIcon(AppIcon());
  UpdateControls();
}

// With save true the controls are copied into m_form, with false m_form into the controls. Loading
// also empties the status line, so it would wipe a message shown there.
void CDownloadDlg::UpdateData(bool save) {
  struct Field {
    int id;
    std::string* member;
  };
  const Field fields[] = {
      {IDC_SETTLE_DATE, &m_form.m_strSettleDate}, {IDC_BEGIN_DATE, &m_form.m_strBeginDate},
      {IDC_END_DATE, &m_form.m_strEndDate},       {IDC_REFUND_BEGIN, &m_form.m_strRefundBegin},
      {IDC_REFUND_END, &m_form.m_strRefundEnd},
  };
  auto* keepSerial = Item<QCheckBox>(IDC_KEEP_SERIAL);
  if (save) {
    for (const Field& f : fields) *f.member = Item<QLineEdit>(f.id)->text().toStdString();
    // Reset first, so that with no radio button checked the form holds kNoKind and not the kind of
    // an earlier call. Otherwise the position in kKindRadios becomes the kind: IDC_REFUNDS, at
    // index 3, gives 3.
    m_form.m_nKind = kNoKind;
    for (int kind = 0; kind < 4; ++kind) {
      if (Item<QRadioButton>(kKindRadios[kind])->isChecked()) m_form.m_nKind = kind;
    }
    m_form.m_bKeepSerial = keepSerial->isChecked();
  } else {
    for (const Field& f : fields) Item<QLineEdit>(f.id)->setText(QString::fromStdString(*f.member));
    SetStatusText(QString());
    for (int kind = 0; kind < 4; ++kind) {
      Item<QRadioButton>(kKindRadios[kind])->setChecked(kind == m_form.m_nKind);
    }
    keepSerial->setChecked(m_form.m_bKeepSerial);
  }
}

// Reads the radio buttons and not m_form.m_nKind, which follows a click only at the next
// UpdateData(true). With IDC_UNSETTLED checked all three flags are false, and the five date edits
// are disabled.
void CDownloadDlg::UpdateControls() {
  const bool byTradeDate = Item<QRadioButton>(IDC_BY_TRADE_DATE)->isChecked();
  const bool bySettleDate = Item<QRadioButton>(IDC_BY_SETTLE_DATE)->isChecked();
  const bool refunds = Item<QRadioButton>(IDC_REFUNDS)->isChecked();
  Control(IDC_BEGIN_DATE)->setEnabled(byTradeDate);
  Control(IDC_END_DATE)->setEnabled(byTradeDate);
  Control(IDC_SETTLE_DATE)->setEnabled(bySettleDate);
  Control(IDC_REFUND_BEGIN)->setEnabled(refunds);
  Control(IDC_REFUND_END)->setEnabled(refunds);
}

// The form checks its own members, so the controls are copied into it first. On failure OnOK shows
// the m_strError found in the form.
bool CDownloadDlg::ValidateInput() {
  UpdateData(true);
  return m_form.ValidateInput();
}

void CDownloadDlg::OnOK() {
  // One download at a time, whatever the key or button.
  if (m_bBusy || m_worker.joinable()) return;
  if (!ValidateInput()) {
    m_boxes.Exec(this, {m_form.m_strError, texts::kCaption, BoxButtons::kOk, BoxIcon::kStop});
    return;
  }
  CSelectDirDlg select(this);
  select.m_strDir = QString::fromStdString(m_form.m_strDataRoot);
  if (select.exec() != QDialog::Accepted) return;
  const std::string dir = select.m_strDir.toStdString();
  const ShowBox show = [this](const Box& box) { return m_boxes.Exec(this, box); };
  if (!m_form.CheckDataDirectory(dir, show)) return;
  // Done before the task is filled, since the task's directory and the rights to it are looked up
  // from the form below.
  m_form.TakeDataRoot(dir);

  BeginBusy();
  auto task = std::make_unique<CDownloadTask>(m_form.m_nKind, m_form.m_bKeepSerial);
  // Refunds have their own pair of date edits. Every other kind gets the trade dates, needed or
  // not: FileNames uses only the settle date for kSettledBySettleDate and only today's date for
  // kUnsettled.
  if (m_form.m_nKind == kRefunds) {
    task->SetBeginDate(m_form.m_strRefundBegin);
    task->SetEndDate(m_form.m_strRefundEnd);
  } else {
    task->SetBeginDate(m_form.m_strBeginDate);
    task->SetEndDate(m_form.m_strEndDate);
  }
  task->SetSettleDate(m_form.m_strSettleDate);
  task->m_strDir = m_form.m_strDataRoot;
  // A null result leaves m_dirRights as the task's constructor set it.
  if (const files::Identity* rights = m_form.DataRootRights(m_form.m_strDataRoot)) {
    task->m_dirRights = *rights;
  }
  if (!StartDownloadThread(std::move(task))) {
    // Say why, and be idle again rather than busy for ever.
    m_boxes.Exec(this, {m_form.m_strError, texts::kCaption, BoxButtons::kOk, BoxIcon::kStop});
    EndBusy();
  }
}

void CDownloadDlg::BeginBusy() {
  // The wait cursor shows everywhere but over the two buttons that still
  // work, also over the controls that choose a cursor of their own (the
  // edits' I-beam).
  setCursor(Qt::WaitCursor);
  for (QWidget* w : Controls()) {
    // A widget without a cursor of its own shows its parent's, so these two need an explicit arrow
    // to escape the dialog's wait cursor.
    if (w == Control(2) || w == Control(IDC_HELP_BUTTON)) {
      w->setCursor(Qt::ArrowCursor);
    } else if (w->testAttribute(Qt::WA_SetCursor)) {
      // Saved before it is replaced. A second BeginBusy without EndBusy would save the wait cursor
      // as the control's own; the check at the top of OnOK prevents that.
      m_ownCursors.emplace_back(w, w->cursor());
      w->setCursor(Qt::WaitCursor);
    }
  }
  m_bBusy = true;
  SetStatusText(QString::fromUtf8(texts::kDownloading));
  m_btnDownload->setEnabled(false);
}

void CDownloadDlg::EndBusy() {
  SetStatusText(QString());
  m_btnDownload->setEnabled(true);
  m_bBusy = false;
  for (const auto& [w, cursor] : m_ownCursors) w->setCursor(cursor);
  // Emptied so that the next BeginBusy starts a new list and no control is restored twice.
  m_ownCursors.clear();
  unsetCursor();
}

bool CDownloadDlg::StartDownloadThread(std::unique_ptr<CDownloadTask> task) {
  // The finish callback carries this number. If download 1 was stopped and download 2 has started,
  // a late finish of 1 compares 1 with 2 in OnTaskFinished and is ignored, so it cannot join the
  // wrong thread.
  const unsigned serial = ++m_taskSerial;
  auto bridge = std::make_shared<TaskUiBridge>(
      this, m_boxes, [this](const QString& text) { SetStatusText(text); },
      [this, serial] { OnTaskFinished(serial); });
  std::shared_ptr<CDownloadTask> shared = std::move(task);
  auto end = std::make_shared<WorkerEnd>();
  std::thread worker;
  // The qualified name picks the free function; unqualified, it would find this method. The
  // members are set only after success, so a failed start leaves m_worker not joinable and OnOK
  // can try again.
  if (!halvet::StartDownloadThread(shared, bridge, end, &worker, &m_form.m_strError)) return false;
  m_pTask = std::move(shared);
  m_pBridge = std::move(bridge);
  m_workerEnd = std::move(end);
  m_worker = std::move(worker);
  return true;
}

void CDownloadDlg::OnTaskFinished(unsigned serial) {
  // A stopped download was already waited for and cleared.
  if (serial != m_taskSerial || !m_worker.joinable()) return;
  // The worker has shown its last box; only its return is left.
  m_worker.join();
  // The thread has been joined, so m_worker is no longer joinable and OnOK will accept another
  // download.
  m_pTask.reset();
  m_pBridge.reset();
  m_workerEnd.reset();
  EndBusy();
}

// Does not join: m_worker stays joinable, so OnOK refuses a new download until the thread is
// joined or let go, even though the button is enabled again. m_pTask and m_pBridge are set
// together with m_worker, which is why the joinable check is enough before using them.
void CDownloadDlg::StopDownload() {
  if (!m_worker.joinable()) return;
  m_pTask->RequestStop();
  m_pBridge->Stop();
  if (m_bBusy) EndBusy();
}

std::shared_ptr<WorkerEnd> CDownloadDlg::EndWorker(std::chrono::milliseconds wait) {
  if (!m_worker.joinable()) return nullptr;
  StopDownload();
  // Released only now, because StopDownload still needs both.
  m_pTask.reset();
  m_pBridge.reset();
  // A worker left running reaches nothing of the dialog after Stop.
  return JoinOrLeave(&m_worker, std::move(m_workerEnd), wait);
}

void CDownloadDlg::reject() { OnCancel(); }

void CDownloadDlg::OnCancel() {
  std::string text = texts::kConfirmExit;
  // The warning about the unfinished download is put before the question only while one is
  // running.
  if (m_bBusy) text = texts::kDownloadUnfinished + text;
  if (m_boxes.Exec(this, {text, texts::kCaption, BoxButtons::kYesNo, BoxIcon::kNone}) !=
      BoxAnswer::kYes) {
    return;
  }
  // If the download has ended and been joined by the time the answer comes, this does nothing.
  StopDownload();
  // Calls the base class by name; a plain reject() would come back here and ask again without end.
  ResourceDialog::reject();
}

void CDownloadDlg::OnHelpButton() {
  CHelpDlg help(this);
  help.exec();
}

// Every change of the status line goes through here, so that statusChanged reports it. The first
// text is the empty one from the constructor, which replaces the template's label before a caller
// can connect to the signal.
void CDownloadDlg::SetStatusText(const QString& text) {
  m_status->setText(text);
  emit statusChanged(text);
}

}  // namespace halvet
