#include "tools/order-download/app.h"

#include "download_dlg.h"
#include "login_dlg.h"
#include "melvane.h"

namespace halvet {

namespace {

// Logs off when it goes, after everything declared later has gone, the
// download dialog and its worker included. Its status is not looked at:
// nobody may be logged on.
struct LogoutOnExit {
  ~LogoutOnExit() { Logout(); }
};

}  // namespace

bool CHalvetApp::InitInstance() {
  const LogoutOnExit logout;
  // Made first: it reads the configuration before the logon dialog shows.
  CDownloadDlg download(m_boxes);
  bool loggedOn = false;
  {
    CLoginDlg login(m_boxes);
    loggedOn = login.exec() == QDialog::Accepted;
  }
  if (loggedOn) download.exec();
  return false;
}

}  // namespace halvet
