#include "tools/signature-tester/brevon_dialog.h"

#include <QMessageBox>
#include <QStyle>

#include "tools/common/dialog_template.h"
#include "tools/common/gbk.h"
#include "tools/common/sample_notification.h"
#include "tools/signature-tester/check_notice.h"

CBrevonDlg::CBrevonDlg(QWidget* parent)
    : QDialog(parent), m_editNotice(new QLineEdit(this)), m_buttonOk(new QPushButton(this)) {
  setWindowTitle(kBrevonTitle);
  setWindowIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  const tools::DialogTemplate layout(this, 292, 29);
  layout.Place(m_editNotice, 7, 7, 224, 12);
  layout.Place(m_buttonOk, 235, 7, 50, 14);
  m_buttonOk->setText(QString::fromUtf8("确定"));
  m_buttonOk->setDefault(true);
  m_buttonOk->setAutoDefault(true);
  // setText leaves nothing to undo.
  m_editNotice->setText(tools::FromGbk(tools::kSampleNotification));
  m_editNotice->setFocus();
  connect(m_buttonOk, &QPushButton::clicked, this, &CBrevonDlg::OnOK);
}

void CBrevonDlg::OnOK() {
  const std::string message = brevon::CheckNotice(tools::ToGbk(m_editNotice->text()));
  QMessageBox box(QMessageBox::NoIcon, kBrevonTitle, tools::FromGbk(message), QMessageBox::Ok,
                  this);
  box.exec();
}
