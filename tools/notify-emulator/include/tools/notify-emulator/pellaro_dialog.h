// The notification emulator's one dialog: a URL field, a send button, the
// outcome and the page the merchant's server returned.
#ifndef TOOLS_NOTIFY_EMULATOR_PELLARO_DIALOG_H_
#define TOOLS_NOTIFY_EMULATOR_PELLARO_DIALOG_H_

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "tools/common/dialog_template.h"

class CPellaroDlg : public tools::ResourceDialog {
 public:
  explicit CPellaroDlg(QWidget* parent = nullptr);

  QLineEdit* m_editUrl;          // the notification URL
  QPushButton* m_buttonSend;     // sends; the default button
  QPushButton* m_buttonClose;    // ends the program
  QPlainTextEdit* m_editResult;  // the outcome
  QPlainTextEdit* m_editPage;    // the page returned

  // Sends the URL in the field and shows the outcome; the dialog stays open.
  void OnSend();
};

#endif  // TOOLS_NOTIFY_EMULATOR_PELLARO_DIALOG_H_
