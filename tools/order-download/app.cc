#include "tools/order-download/app.h"

#include <cstdio>

#include "download_dlg.h"
#include "login_dlg.h"
#include "melvane.h"

namespace halvet {

bool CHalvetApp::InitInstance() {
  // Made first: it reads the configuration before the logon dialog shows.
  CDownloadDlg download(m_boxes);
  bool loggedOn = false;
  {
    CLoginDlg login(m_boxes);
    loggedOn = login.exec() == QDialog::Accepted;
    // Closed while the logon waited for the bank.
    m_leftWorker = login.EndLogon(kWorkerWait);
  }
  if (loggedOn) download.exec();
  // The library's calls must not overlap: log off only once no worker is
  // inside one, also after a cancelled logon.
  if (m_leftWorker == nullptr) m_leftWorker = download.EndWorker(kWorkerWait);
  if (m_leftWorker == nullptr) {
    Logout();
  } else {
    std::fputs("Halvet: still waiting for the bank; ending without logging off\n", stderr);
  }
  return false;
}

}  // namespace halvet
