#include "tools/notify-emulator/pellaro_dialog.h"

#include <QLabel>
#include <QStyle>
#include <string>

#include "tools/common/dialog_template.h"
#include "tools/common/gbk.h"
#include "tools/common/sample_notification.h"
#include "tools/notify-emulator/send_notification.h"

namespace {

constexpr char kSampleUrl[] = "http://127.0.0.1/recv_notify.asp?";

}  // namespace

CPellaroDlg::CPellaroDlg(QWidget* parent)
    : QDialog(parent),
      m_editUrl(new QLineEdit(this)),
      m_buttonSend(new QPushButton(QString::fromUtf8("发送"), this)),
      m_buttonClose(new QPushButton(QString::fromUtf8("关闭"), this)),
      m_editResult(new QPlainTextEdit(this)),
      m_editPage(new QPlainTextEdit(this)) {
  setWindowTitle(QString::fromUtf8("模拟服务器通知"));
  setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
  const tools::DialogTemplate layout(this, 320, 200);
  layout.Place(new QLabel("URL:", this), 7, 11, 17, 8);
  layout.Place(new QLabel(QString::fromUtf8("返回："), this), 7, 37, 25, 8);
  layout.Place(new QLabel(QString::fromUtf8("回页面内容："), this), 7, 63, 49, 8);
  layout.Place(m_editUrl, 32, 7, 222, 14);
  layout.Place(m_buttonSend, 263, 7, 50, 14);
  layout.Place(m_buttonClose, 263, 35, 50, 14);
  layout.Place(m_editResult, 32, 29, 222, 26);
  layout.Place(m_editPage, 7, 77, 306, 116);

  m_buttonSend->setDefault(true);
  m_editResult->setReadOnly(true);
  m_editResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_editResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_editPage->setReadOnly(true);
  m_editPage->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_editPage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_editPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_editUrl->setText(tools::FromGbk(std::string(kSampleUrl) + tools::kSampleNotification));
  m_editUrl->setFocus();

  connect(m_buttonSend, &QPushButton::clicked, this, &CPellaroDlg::OnSend);
  connect(m_buttonClose, &QPushButton::clicked, this, &QDialog::reject);
}

void CPellaroDlg::OnSend() {
  const pellaro::SendOutcome outcome = pellaro::SendNotification(tools::ToGbk(m_editUrl->text()));
  m_editResult->setPlainText(tools::FromGbk(outcome.result));
  m_editPage->setPlainText(tools::FromGbk(outcome.page));
}
