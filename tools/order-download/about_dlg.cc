/*
 * Builds the about box from a static template that all instances share, then adds what the
 * template leaves open: the icon's picture and the OK button's effect. Both need the controls, so
 * they follow the base constructor.
 */
#include "about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "tools/order-download/app_icon.h"
#include "tools/order-download/texts.h"

namespace halvet {

namespace {

const tools::DialogTemplate& Template() {
  static const tools::DialogTemplate t = {
      IDD_ABOUTBOX,
      texts::kCaption,
      235,
      55,
      "宋体",
      9,
      false,
      {
          {"IDR_MAINFRAME", -1, tools::kIcon, 11, 17, 20, 20, "", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 40, 10, 119, 8, "Halvet " HALVET_MAJOR_MINOR " 版",
           tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 40, 25, 119, 8, "版本 " HALVET_VERSION,
           tools::kNoStyle, 0},
          {"IDOK", 1, tools::kDefPushButton, 178, 7, 50, 14, "确定", tools::kNoStyle, 0},
      }};
  return t;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : ResourceDialog(Template(), parent) {
  auto* icon = qobject_cast<QLabel*>(Control("IDR_MAINFRAME"));
  // The picture is asked for at the label's own size, which comes from the template's 20 by 20
  // dialog units.
  icon->setPixmap(AppIcon().pixmap(icon->size()));
  connect(Item<QPushButton>(1), &QPushButton::clicked, this, &CAboutDlg::accept);
}

}  // namespace halvet
