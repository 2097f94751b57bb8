// The tool's own texts. Messages and file names are UTF-8, as the dialogs and
// the file system take them; what goes into the download files is GBK, as
// merchants' programs read those files (each text's UTF-8 form is in the
// comment beside it).
#ifndef TOOLS_ORDER_DOWNLOAD_TEXTS_H_
#define TOOLS_ORDER_DOWNLOAD_TEXTS_H_

namespace halvet {
namespace texts {

// Caption of every box but the retry box, and of the dialogs.
constexpr char kCaption[] = "QEL-商户订单下载工具";

// Logon.
constexpr char kLoginFailed[] = "登录失败：\r\n";
constexpr char kEnterBranchNo[] = "请输入分行号!";
constexpr char kBadBranchNo[] = "无效分行号,请重新登录!";
constexpr char kEnterMerchantNo[] = "请输入商户号!";
constexpr char kBadMerchantNo[] = "无效商户号,请重新登录!";
constexpr char kBadUserNo[] = "无效用户号,请重新登录!";
constexpr char kEnterPassword[] = "请输入密码!";
constexpr char kBadPassword[] = "无效密码,请重新登录!";

// Download dialog.
constexpr char kBadBeginDate[] = "请输入合法的开始日期";
constexpr char kBadEndDate[] = "请输入合法的结束日期";
constexpr char kBadSettleDate[] = "请输入合法的结帐日期";
constexpr char kChooseKind[] = "请选择要下载的订单类型";
constexpr char kDownloading[] = "正在下载数据，请稍候......";
constexpr char kCreateDirectory[] = "您指定的目录不存在，是否创建该目录？";
constexpr char kCreateDirectoryFailed[] = "创建目录失败，请指定一个合法的目录名！";
constexpr char kConfigWriteFailed[] = "更新配置文件：SysConfig.txt失败！";
constexpr char kConfirmExit[] = "您确认要退出吗？";
constexpr char kDownloadUnfinished[] = "下载未完成，";
constexpr char kCreateThreadFailed[] = "CreateThread fail";

// Download worker.
constexpr char kDownloaded[] = "已经下载：%d";
constexpr char kPageFailed[] = "下载定单出错：%s";
constexpr char kSucceeded[] = "下载成功！\n数据文件保存在：";
constexpr char kNoSettled[] = "无结帐订单数据!";
constexpr char kNoUnsettled[] = "无未结帐订单数据!";
constexpr char kNoRefunds[] = "无退款记录!";
constexpr char kBadKind[] = "无效下载类型";
constexpr char kUnknownException[] = "Unkown Exception";

// Fixed parts of the download files' names.
constexpr char kTradeDateData[] = "/已结帐交易按交易日";
constexpr char kTradeDateSummary[] = "/已结帐交易按交易日汇总";
constexpr char kSettleDateData[] = "/已结帐交易按结帐日";
constexpr char kSettleDateSummary[] = "/已结帐交易按结帐日汇总";
constexpr char kUnsettledData[] = "/未结帐定单";
constexpr char kUnsettledSummary[] = "/未结帐定单汇总";
constexpr char kRefundData[] = "/退款记录";
constexpr char kRefundSummary[] = "/退款记录汇总";

// Summary files, GBK.

// "支付日期在%s - %s的结帐定单统计\r\n\r\n"
constexpr char kTradeDateHeader[] =
    "\xd6\xa7\xb8\xb6\xc8\xd5\xc6\xda\xd4\xda%s - "
    "%s\xb5\xc4\xbd\xe1\xd5\xca\xb6\xa8\xb5\xa5\xcd\xb3\xbc\xc6\r\n\r\n";
// "结帐日期为%s的结帐定单统计\r\n\r\n"
constexpr char kSettleDateHeader[] =
    "\xbd\xe1\xd5\xca\xc8\xd5\xc6\xda\xce\xaa%s\xb5\xc4\xbd\xe1\xd5\xca\xb6\xa8\xb5\xa5\xcd\xb3"
    "\xbc\xc6\r\n\r\n";
// "%s的未结帐定单统计\r\n\r\n"
constexpr char kUnsettledHeader[] =
    "%s\xb5\xc4\xce\xb4\xbd\xe1\xd5\xca\xb6\xa8\xb5\xa5\xcd\xb3\xbc\xc6\r\n\r\n";
// "退款日期在"
constexpr char kRefundHeaderBegin[] = "\xcd\xcb\xbf\xee\xc8\xd5\xc6\xda\xd4\xda";
constexpr char kRefundHeaderDash[] = " - ";
// "的统计\r\n\r\n"
constexpr char kRefundHeaderEnd[] = "\xb5\xc4\xcd\xb3\xbc\xc6\r\n\r\n";

// "合    计 %10d 笔,    金额 %12.2f\r\n\r\n"
constexpr char kUnsettledTotal[] =
    "\xba\xcf    \xbc\xc6 %10d \xb1\xca,    \xbd\xf0\xb6\xee %12.2f\r\n\r\n";

// "全额结帐 %10d 笔,    金额 %12.2f\r\n"
constexpr char kFullySettled[] =
    "\xc8\xab\xb6\xee\xbd\xe1\xd5\xca %10d \xb1\xca,    \xbd\xf0\xb6\xee %12.2f\r\n";
// "部分结帐 %10d 笔,    金额 %12.2f\r\n"
constexpr char kPartlySettled[] =
    "\xb2\xbf\xb7\xd6\xbd\xe1\xd5\xca %10d \xb1\xca,    \xbd\xf0\xb6\xee %12.2f\r\n";
// "结帐合计 %10d 笔,    金额 %12.2f\r\n\r\n"
constexpr char kSettledTotal[] =
    "\xbd\xe1\xd5\xca\xba\xcf\xbc\xc6 %10d \xb1\xca,    \xbd\xf0\xb6\xee %12.2f\r\n\r\n";
// "撤    销 %10d 笔,    金额 %12.2f\r\n"
constexpr char kCancelled[] = "\xb3\xb7    \xcf\xfa %10d \xb1\xca,    \xbd\xf0\xb6\xee %12.2f\r\n";
// "退    款 %10d 笔,    金额 %12.2f\r\n\r\n"
constexpr char kRefunded[] =
    "\xcd\xcb    \xbf\xee %10d \xb1\xca,    \xbd\xf0\xb6\xee %12.2f\r\n\r\n";
// "费用合计 %10.2f \r\n"
constexpr char kFeeTotal[] = "\xb7\xd1\xd3\xc3\xba\xcf\xbc\xc6 %10.2f \r\n";
// "合    计 %10d 笔\r\n"
constexpr char kRecordCount[] = "\xba\xcf    \xbc\xc6 %10d \xb1\xca\r\n";

// "共退款 "
constexpr char kRefundCount[] = "\xb9\xb2\xcd\xcb\xbf\xee ";
// " 笔，退款金额共 "
constexpr char kRefundAmount[] = " \xb1\xca\xa3\xac\xcd\xcb\xbf\xee\xbd\xf0\xb6\xee\xb9\xb2 ";
// "元，退回手续费 "
constexpr char kRefundFee[] = "\xd4\xaa\xa3\xac\xcd\xcb\xbb\xd8\xca\xd6\xd0\xf8\xb7\xd1 ";
// "元"
constexpr char kYuan[] = "\xd4\xaa";

}  // namespace texts
}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_TEXTS_H_
