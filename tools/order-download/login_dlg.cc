/*
 * Builds the logon dialog from a control template and drives the logon from it. A press of the
 * logon button copies the controls into the form, checks them on the dialog's own thread, then
 * starts the logon thread and waits in a nested event loop. That loop ends either through the
 * thread's queued notice or through reject, and m_bClosed tells the two apart afterwards.
 */
#include "login_dlg.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>

#include "about_dlg.h"
#include "tools/order-download/app_icon.h"
#include "tools/order-download/texts.h"
#include "tools/order-download/worker_thread.h"

namespace halvet {

namespace {

// Built on first use and kept. The last column of the branch, merchant, user and password rows
// holds 4, 6, 4 and 6, the longest texts LoginForm::ValidateInput accepts, so change both
// together.
const tools::DialogTemplate& Template() {
  static const tools::DialogTemplate t = {
      IDD_LOGIN,
      texts::kCaption,
      188,
      183,
      "宋体",
      9,
      false,
      {
          {"IDC_BRANCH_NO", IDC_BRANCH_NO, tools::kEdit, 57, 33, 97, 14, "", tools::kNumber, 4},
          {"IDC_MERCHANT_NO", IDC_MERCHANT_NO, tools::kEdit, 57, 59, 98, 14, "", tools::kNumber, 6},
          {"IDC_USER_NO", IDC_USER_NO, tools::kEdit, 57, 85, 98, 14, "", tools::kNumber, 4},
          {"IDC_PASSWORD", IDC_PASSWORD, tools::kEdit, 57, 111, 98, 14, "",
           tools::kNumber | tools::kPassword, 6},
          // The proxy's host takes any characters; its port, digits.
          {"IDC_PROXY", IDC_PROXY, tools::kEdit, 57, 137, 63, 14, "", tools::kNoStyle, 0},
          {"IDC_PROXY_PORT", IDC_PROXY_PORT, tools::kEdit, 123, 137, 32, 14, "", tools::kNumber, 0},
          {"IDC_LOGIN", IDC_LOGIN, tools::kDefPushButton, 57, 162, 50, 14, "登录", tools::kNoStyle,
           0},
          {"IDCANCEL", 2, tools::kPushButton, 111, 162, 50, 14, "取消", tools::kNoStyle, 0},
          {"IDC_STATIC1", 1001, tools::kStatic, 7, 37, 33, 8, "分行号：", tools::kNoStyle, 0},
          {"IDC_STATIC2", 1002, tools::kStatic, 7, 62, 33, 8, "商户号：", tools::kNoStyle, 0},
          {"IDC_STATIC4", 1004, tools::kStatic, 7, 115, 41, 8, "商户密码：", tools::kNoStyle, 0},
          {"IDC_BANNER", -1, tools::kStatic, 7, 7, 174, 14, "Tamsor网上支付 － 商户订单下载工具",
           tools::kCentre | tools::kVCentre, 0},
          {"IDC_STATIC7", 1007, tools::kStatic, 7, 140, 48, 8, "代理服务器：", tools::kNoStyle, 0},
          {"IDC_STATIC10", 1010, tools::kStatic, 7, 88, 33, 8, "用户号：", tools::kNoStyle, 0},
      }};
  return t;
}

}  // namespace

CLoginDlg::CLoginDlg(BoxPresenter& boxes, QWidget* parent)
    : ResourceDialog(Template(), parent), m_boxes(boxes), m_btnLogin(Item<QPushButton>(IDC_LOGIN)) {
  // OnInitDialog: the members into the controls, the about item, the icon.
  UpdateData(false);
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  m_pAbout = new QAction(QStringLiteral("关于 Halvet(&A)..."), this);
  connect(m_pAbout, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
  addAction(separator);
  addAction(m_pAbout);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  setWindowIcon(AppIcon());

  connect(m_btnLogin, &QPushButton::clicked, this, &CLoginDlg::OnLogin);
  // 2 is the id of the template's IDCANCEL row.
  connect(Item<QPushButton>(2), &QPushButton::clicked, this, &CLoginDlg::reject);
}

void CLoginDlg::OnSysCommand(int id) {
  // The low four bits are masked off, so ids 0x0010 to 0x001F all match.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about(this);
    about.exec();
  }
}

// Copies the six fields from the controls into the form when save is true, the other way
// otherwise. It takes no lock, so it must not run while the logon thread uses the form.
void CLoginDlg::UpdateData(bool save) {
  struct Field {
    int id;
    std::string* member;
  };
  const Field fields[] = {
      {IDC_BRANCH_NO, &m_form->m_strBranchNo},   {IDC_MERCHANT_NO, &m_form->m_strMerchantNo},
      {IDC_PASSWORD, &m_form->m_strPassword},    {IDC_PROXY, &m_form->m_strProxy},
      {IDC_PROXY_PORT, &m_form->m_strProxyPort}, {IDC_USER_NO, &m_form->m_strUserNo},
  };
  for (const Field& f : fields) {
    auto* edit = Item<QLineEdit>(f.id);
    if (save) {
      *f.member = edit->text().toStdString();
    } else {
      edit->setText(QString::fromStdString(*f.member));
    }
  }
}

void CLoginDlg::OnLogin() {
  // Disabled before the nested loop starts: that loop still delivers clicks, and a second press
  // would start another logon over the same form.
  m_btnLogin->setEnabled(false);
  if (DoLogin()) {
    accept();
    return;
  }
  // Closed meanwhile: the program ends, with no box.
  if (m_bClosed) return;
  m_boxes.Exec(this, {texts::kLoginFailed + m_form->m_strError, texts::kCaption, BoxButtons::kOk,
                      BoxIcon::kStop});
  m_btnLogin->setEnabled(true);
}

bool CLoginDlg::DoLogin() {
  UpdateData(true);
  if (m_form->m_bLoggedIn) return true;
  // The checks need no thread; only the library's calls may take long.
  if (!m_form->ValidateInput()) return false;
  return LogOnAside();
}

// True only when the loop ended without a close and the form is logged on. If no thread starts,
// the reason goes into m_strError and the inputs stay as they were.
bool CLoginDlg::LogOnAside() {
  std::string error;
  if (!m_logon.Start(
          m_form, this,
          [this] {
            // Runs on the dialog's thread. After a close the notice may still arrive, when m_pWait
            // is already null.
            if (m_pWait != nullptr) m_pWait->quit();
          },
          &error)) {
    m_form->m_strError = error;
    return false;
  }
  // Where the focus was, for after the inputs come back. Meanwhile the
  // dialog holds it, so that Enter or Space presses no button: only Esc
  // and the buttons' clicks act.
  QWidget* focus = focusWidget();
  setFocus();
  SetInputsEnabled(false);
  QEventLoop wait;
  m_pWait = &wait;
  // A thread that finishes before this line loses nothing: its notice is queued and gets delivered
  // inside the loop.
  wait.exec();
  m_pWait = nullptr;
  // The thread may still be working on the form, so its result is not read here; EndLogon deals
  // with the thread.
  if (m_bClosed) return false;
  // DoLogin has returned once the notice comes, so only the thread's last steps are waited for.
  m_logon.End(kWorkerWait);
  SetInputsEnabled(true);
  // Comes after the enabling, as a disabled widget takes no focus.
  if (focus != nullptr) focus->setFocus();
  return m_form->m_bLoggedIn;
}

void CLoginDlg::SetInputsEnabled(bool enabled) {
  for (const int id :
       {IDC_BRANCH_NO, IDC_MERCHANT_NO, IDC_USER_NO, IDC_PASSWORD, IDC_PROXY, IDC_PROXY_PORT}) {
    Control(id)->setEnabled(enabled);
  }
}

void CLoginDlg::reject() {
  if (m_pWait != nullptr) {
    m_bClosed = true;
    // Only asks the loop to end. LogOnAside resumes after this handler, sees m_bClosed and returns
    // false, and OnLogin then shows no box.
    m_pWait->quit();
  }
  ResourceDialog::reject();
}

std::shared_ptr<WorkerEnd> CLoginDlg::EndLogon(std::chrono::milliseconds wait) {
  return m_logon.End(wait);
}

}  // namespace halvet
