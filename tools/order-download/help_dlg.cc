/*
 * Builds a fixed page of usage notes with one button that closes it. The constructor passes a
 * constant layout table to the base dialog, then finds the button by its id and ties its click to
 * accept(). Nothing is read from the user or handed back beyond the dialog's result.
 */
#include "help_dlg.h"

#include <QPushButton>

namespace halvet {

namespace {

// The field lists in the texts must match the writers in download_files.h: 9 fields by transaction
// date, 8 by settlement date, 4 unsettled, 13 for refunds. Each text has a fixed rectangle, so a
// longer one means moving those below: note 10 ends at 221 + 43 = 264, inside the group box's end
// at 7 + 266 = 273.
const tools::DialogTemplate& Template() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid.
  static const tools::DialogTemplate t = {
      IDD_HELP,
      "QEL-商户订单下载工具-帮助",
      245,
      307,
      "宋体",
      9,
      false,
      {
          {"IDC_STATIC", -1, tools::kGroupBox, 7, 7, 231, 266, "", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 17, 177, 8,
           "1.输入日期例子：2004年1月2日，请输入20040102", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 33, 193, 8,
           "2.点击“下载订单”按钮后请选择数据要保存到的文件", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 49, 137, 8, "3.请指定一个目录，保存下载定单文件",
           tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 65, 209, 8,
           "4.订单数据保存为两个文件，分别保存订单数据和汇总数据", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 81, 197, 26,
           "5.按交易日查询已结帐订单数据文件格式为：\r\n"
           "       交易日期，处理日期，金额，订单号，状态,\r\n"
           "       卡类型,手续费,银行受理日期,银行受理时间",
           tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 115, 197, 26,
           "6.按结账日查询已结帐订单数据文件格式为：\r\n"
           "       交易日期，处理日期，金额，订单号，状态,\r\n"
           "       卡类型,手续费,商户自定义参数",
           tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 149, 212, 16,
           "7.订单状态取值为：\r\n  0 － 已结帐，1 －已撤销，2 － 部分结帐，3 － 已退款",
           tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 173, 212, 16,
           "8.卡类型取值为：\r\n  02：Orlisk 03：信用卡 04：其他行的卡", tools::kNoStyle, 0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 197, 155, 16,
           "9.未结帐订单数据文件格式为：\r\n       交易日期，金额，订单号，流水号", tools::kNoStyle,
           0},
          {"IDC_STATIC", -1, tools::kStatic, 13, 221, 218, 43,
           "10.退款数据文件格式为：\r\n"
           "       退款单流水号，商户定单号，商户参考号，\r\n"
           "       商户定单日期，退款币种，退款金额，费用金额，\r\n"
           "       银行受理日期，银行受理时间，经办操作员号,\r\n"
           "       退款日期,退款时间,退款备注",
           tools::kNoStyle, 0},
          {"IDC_HELP_OK", IDC_HELP_OK, tools::kPushButton, 97, 286, 50, 14, "确定", tools::kNoStyle,
           0},
      }};
  return t;
}

}  // namespace

// Modality is set here because Qt applies a change only when the window is next shown.
CHelpDlg::CHelpDlg(QWidget* parent) : ResourceDialog(Template(), parent) {
  // Blocks the download dialog only, not the worker's boxes.
  setWindowModality(Qt::WindowModal);
  // The button is not IDOK and still ends the dialog as OK does.
  connect(Item<QPushButton>(IDC_HELP_OK), &QPushButton::clicked, this, &CHelpDlg::accept);
}

}  // namespace halvet
