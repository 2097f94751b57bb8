// The signature tester's one dialog: a notification field and a button that
// checks it, reporting in a message box and staying open.
#ifndef TOOLS_SIGNATURE_TESTER_BREVON_DIALOG_H_
#define TOOLS_SIGNATURE_TESTER_BREVON_DIALOG_H_

#include <QLineEdit>
#include <QPushButton>

#include "tools/common/box_presenter.h"
#include "tools/common/dialog_template.h"

class CBrevonDlg : public tools::ResourceDialog {
 public:
  explicit CBrevonDlg(QWidget* parent = nullptr);

  QLineEdit* m_editNotice;  // the notification text
  QPushButton* m_buttonOk;

  // Checks the field's text; never ends the dialog.
  void OnOK();

 private:
  tools::QtBoxPresenter m_boxes;
};

#endif  // TOOLS_SIGNATURE_TESTER_BREVON_DIALOG_H_
