// The help dialog: how to enter dates, what the two files of a download hold,
// what the status and card type codes mean.
#ifndef TOOLS_ORDER_DOWNLOAD_HELP_DLG_H_
#define TOOLS_ORDER_DOWNLOAD_HELP_DLG_H_

#include "tools/common/dialog_template.h"

namespace halvet {

enum { IDD_HELP = 131, IDC_HELP_OK = 1027 };

class CHelpDlg : public tools::ResourceDialog {
  Q_OBJECT

 public:
  explicit CHelpDlg(QWidget* parent = nullptr);
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_HELP_DLG_H_
