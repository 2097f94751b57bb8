// The program's flow: the logon dialog, after a logon the download dialog,
// and a logoff on every way out, unless a logon or a download is still stuck
// inside a library call when its dialog has ended.
#ifndef TOOLS_ORDER_DOWNLOAD_APP_H_
#define TOOLS_ORDER_DOWNLOAD_APP_H_

#include <memory>

#include "tools/order-download/box_presenter.h"
#include "tools/order-download/worker_thread.h"

namespace halvet {

class CHalvetApp {
 public:
  explicit CHalvetApp(BoxPresenter& boxes) : m_boxes(boxes) {}

  // Runs the dialogs; false, as the program has no main window and ends.
  bool InitInstance();

  // The end of a logon's or a download's thread left inside a library call,
  // which the program must then not tear the library down under; null when
  // none.
  const std::shared_ptr<WorkerEnd>& leftWorker() const { return m_leftWorker; }

 private:
  BoxPresenter& m_boxes;
  std::shared_ptr<WorkerEnd> m_leftWorker;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_APP_H_
