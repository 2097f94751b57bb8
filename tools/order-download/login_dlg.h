// The logon dialog: checks the logon fields, hands the connection options to
// the library and logs on. The library calls run on a thread of their own
// while the dialog, its inputs disabled, keeps painting; closing it then ends
// it at once, the call being left to EndLogon. Its window menu (the dialog's
// context menu, as Linux gives a program no system menu of its own) opens the
// about box.
#ifndef TOOLS_ORDER_DOWNLOAD_LOGIN_DLG_H_
#define TOOLS_ORDER_DOWNLOAD_LOGIN_DLG_H_

#include <chrono>
#include <memory>

#include "logon_thread.h"
#include "tools/common/dialog_template.h"
#include "tools/order-download/box_presenter.h"
#include "tools/order-download/login_form.h"

class QAction;
class QEventLoop;
class QPushButton;

namespace halvet {

enum {
  IDD_LOGIN = 102,
  IDC_BRANCH_NO = 1000,
  IDC_MERCHANT_NO = 1003,
  IDC_PASSWORD = 1005,
  IDC_LOGIN = 1006,
  IDC_PROXY = 1008,
  IDC_PROXY_PORT = 1009,
  IDC_USER_NO = 1011,
  IDM_ABOUTBOX = 0x0010,
};

class CLoginDlg : public tools::ResourceDialog {
  Q_OBJECT

 public:
  explicit CLoginDlg(BoxPresenter& boxes, QWidget* parent = nullptr);

  // Not while a logon runs.
  const LoginForm& form() const { return *m_form; }
  // The window menu's about item.
  QAction* aboutAction() const { return m_pAbout; }

  void OnSysCommand(int id);

  // Esc, the close box and "取消"; also while a logon runs.
  void reject() override;

  // Waits at most wait for a logon still running. Returns the end of one
  // still inside a library call after that, left running on its own; null
  // when none runs any more.
  std::shared_ptr<WorkerEnd> EndLogon(std::chrono::milliseconds wait);

 private:
  void OnLogin();
  bool DoLogin();
  // The form's logon on a thread, the dialog's events running meanwhile.
  bool LogOnAside();
  void SetInputsEnabled(bool enabled);
  void UpdateData(bool save);

  BoxPresenter& m_boxes;
  QPushButton* m_btnLogin;
  QAction* m_pAbout;
  // Shared with the logon's thread while it runs.
  std::shared_ptr<LoginForm> m_form = std::make_shared<LoginForm>();
  LogonThread m_logon;
  // The loop the dialog waits in for the logon; null when none runs.
  QEventLoop* m_pWait = nullptr;
  // Closed while a logon ran.
  bool m_bClosed = false;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_LOGIN_DLG_H_
