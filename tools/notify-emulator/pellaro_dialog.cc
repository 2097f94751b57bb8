/*
 * Builds the emulator's dialog from a resource-style template and links its two buttons. The
 * constructor fetches each control by its template ID and fills in the sample URL; OnSend then
 * passes the field's text as GBK to SendNotification and writes the returned result and page into
 * the two read-only fields.
 */
#include "tools/notify-emulator/pellaro_dialog.h"

#include <QStyle>
#include <string>

#include "send_notification.h"
#include "tools/common/gbk_text.h"
#include "tools/common/sample_notification.h"

namespace {

// Item() looks controls up by these IDs, so the template and the constructor must use the same
// ones; the two buttons use 1 and 2 directly.
enum {
  IDD_PELLARO_DIALOG = 102,
  IDC_URL = 1000,
  IDC_PAGE = 1002,
  IDC_RESULT = 1004,
};

const tools::DialogTemplate& Template() {
  static const tools::DialogTemplate t = {
      IDD_PELLARO_DIALOG,
      "模拟服务器通知",
      320,
      200,
      "宋体",
      9,
      false,
      {
          {"IDC_URL", IDC_URL, tools::kEdit, 32, 7, 222, 14, "", tools::kNoStyle, 0},
          {"IDOK", 1, tools::kDefPushButton, 263, 7, 50, 14, "发送", tools::kNoStyle, 0},
          {"IDCANCEL", 2, tools::kPushButton, 263, 35, 50, 14, "关闭", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 7, 11, 17, 8, "URL:", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 7, 37, 25, 8, "返回：", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 7, 63, 49, 8, "回页面内容：", tools::kNoStyle, 0},
          {"IDC_RESULT", IDC_RESULT, tools::kEdit, 32, 29, 222, 26, "",
           tools::kMultiline | tools::kReadOnly, 0},
          {"IDC_PAGE", IDC_PAGE, tools::kEdit, 7, 77, 306, 116, "",
           tools::kMultiline | tools::kReadOnly | tools::kVScroll | tools::kHScroll, 0},
      }};
  return t;
}

// Ends in "?" because the sample notification is appended as the query.
constexpr char kSampleUrl[] = "http://127.0.0.1/recv_notify.asp?";

}  // namespace

CPellaroDlg::CPellaroDlg(QWidget* parent)
    : ResourceDialog(Template(), parent),
      m_editUrl(Item<QLineEdit>(IDC_URL)),
      m_buttonSend(Item<QPushButton>(1)),
      m_buttonClose(Item<QPushButton>(2)),
      m_editResult(Item<QPlainTextEdit>(IDC_RESULT)),
      m_editPage(Item<QPlainTextEdit>(IDC_PAGE)) {
  setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
  m_editUrl->setText(tools::FromGbk(std::string(kSampleUrl) + tools::kSampleNotification));
  m_editUrl->setFocus();
  // A read-only edit still takes a caret: a failure text longer than the
  // outcome field's lines is read to its end with the keys (and the wheel),
  // with no scroll bar shown.
  m_editResult->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  connect(m_buttonSend, &QPushButton::clicked, this, &CPellaroDlg::OnSend);
  connect(m_buttonClose, &QPushButton::clicked, this, &QDialog::reject);
}

void CPellaroDlg::OnSend() {
  // Both fields are rewritten after each send, whatever its outcome, so a page from an earlier
  // send does not stay beside a new error.
  const pellaro::SendOutcome outcome = pellaro::SendNotification(tools::ToGbk(m_editUrl->text()));
  m_editResult->setPlainText(tools::FromGbk(outcome.result));
  m_editPage->setPlainText(tools::FromGbk(outcome.page));
}
