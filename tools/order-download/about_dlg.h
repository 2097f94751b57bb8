// The about box, reached from the logon dialog's window menu.
#ifndef TOOLS_ORDER_DOWNLOAD_ABOUT_DLG_H_
#define TOOLS_ORDER_DOWNLOAD_ABOUT_DLG_H_

#include "tools/common/dialog_template.h"

namespace halvet {

enum { IDD_ABOUTBOX = 100 };

class CAboutDlg : public tools::ResourceDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_ABOUT_DLG_H_
