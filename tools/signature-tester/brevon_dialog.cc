/*
 * Builds the tester's dialog from a static template and wires its button to the check. Text
 * crosses encodings on the way: the field's text goes to CheckNotice as GBK, and the reply returns
 * as UTF-8 for the message box.
 */
#include "tools/signature-tester/brevon_dialog.h"

#include <QStyle>

#include "check_notice.h"
#include "tools/common/gbk.h"
#include "tools/common/gbk_text.h"
#include "tools/common/sample_notification.h"
#include "tools/signature-tester/texts.h"

namespace {

enum {
  IDD_BREVON_DIALOG = 102,
  IDC_NOTICE = 1000,
};

const tools::DialogTemplate& Template() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const tools::DialogTemplate t = {
      IDD_BREVON_DIALOG,
      brevon::texts::kTitle,
      292,
      29,
      "宋体",
      9,
      false,
      {
          {"IDC_NOTICE", IDC_NOTICE, tools::kEdit, 7, 7, 224, 12, "", tools::kNoStyle, 0},
          {"IDOK", 1, tools::kDefPushButton, 235, 7, 50, 14, "确定", tools::kNoStyle, 0},
      }};
  return t;
}

}  // namespace

// The base is constructed from the template first, so the Item lookups after it have controls to
// find.
CBrevonDlg::CBrevonDlg(QWidget* parent)
    : ResourceDialog(Template(), parent),
      m_editNotice(Item<QLineEdit>(IDC_NOTICE)),
      m_buttonOk(Item<QPushButton>(1)) {
  setWindowIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  // setText leaves nothing to undo.
  m_editNotice->setText(tools::FromGbk(tools::kSampleNotification));
  m_editNotice->setFocus();
  connect(m_buttonOk, &QPushButton::clicked, this, &CBrevonDlg::OnOK);
}

void CBrevonDlg::OnOK() {
  const std::string message = brevon::CheckNotice(tools::ToGbk(m_editNotice->text()));
  m_boxes.Exec(this, {tools::GbkToUtf8(message), brevon::texts::kTitle, tools::BoxButtons::kOk,
                      tools::BoxIcon::kNone});
}
