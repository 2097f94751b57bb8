// The program's flow: the logon dialog, after a logon the download dialog,
// and a logoff on every way out.
#ifndef TOOLS_ORDER_DOWNLOAD_APP_H_
#define TOOLS_ORDER_DOWNLOAD_APP_H_

#include "tools/order-download/box_presenter.h"

namespace halvet {

class CHalvetApp {
 public:
  explicit CHalvetApp(BoxPresenter& boxes) : m_boxes(boxes) {}

  // Runs the dialogs; false, as the program has no main window and ends.
  bool InitInstance();

 private:
  BoxPresenter& m_boxes;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_APP_H_
