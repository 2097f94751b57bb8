// The logon dialog: checks the logon fields, hands the connection options to
// the library and logs on. Its window menu (the dialog's context menu, as
// Linux gives a program no system menu of its own) opens the about box.
#ifndef TOOLS_ORDER_DOWNLOAD_LOGIN_DLG_H_
#define TOOLS_ORDER_DOWNLOAD_LOGIN_DLG_H_

#include "tools/common/dialog_template.h"
#include "tools/order-download/box_presenter.h"
#include "tools/order-download/login_form.h"

class QAction;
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

  const LoginForm& form() const { return m_form; }
  // The window menu's about item.
  QAction* aboutAction() const { return m_pAbout; }

  void OnSysCommand(int id);

 private:
  void OnLogin();
  bool DoLogin();
  void UpdateData(bool save);

  BoxPresenter& m_boxes;
  QPushButton* m_btnLogin;
  QAction* m_pAbout;
  LoginForm m_form;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_LOGIN_DLG_H_
