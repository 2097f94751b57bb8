#include "tools/order-download/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "tools/order-download/app_icon.h"
#include "tools/order-download/texts.h"

namespace halvet {

namespace {

const DialogTemplate& Template() {
  static const DialogTemplate t = {
      IDD_ABOUTBOX,
      texts::kCaption,
      235,
      55,
      "宋体",
      9,
      false,
      {
          {"IDR_MAINFRAME", -1, ControlKind::kIcon, 11, 17, 20, 20, "", kNoStyle, 0},
          {"IDC_STATIC", -1, ControlKind::kStatic, 40, 10, 119, 8, "Halvet 1.0 版", kNoStyle, 0},
          {"IDC_STATIC", -1, ControlKind::kStatic, 40, 25, 119, 8, "版本 1.0.0.1", kNoStyle, 0},
          {"IDOK", 1, ControlKind::kDefPushButton, 178, 7, 50, 14, "确定", kNoStyle, 0},
      }};
  return t;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : ResourceDialog(Template(), parent) {
  auto* icon = qobject_cast<QLabel*>(Control("IDR_MAINFRAME"));
  icon->setPixmap(AppIcon().pixmap(icon->size()));
  connect(Item<QPushButton>(1), &QPushButton::clicked, this, &CAboutDlg::accept);
}

}  // namespace halvet
