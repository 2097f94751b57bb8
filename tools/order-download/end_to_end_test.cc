// The program end to end: its real dialogs driven offscreen against the
// stand-in payment server over real TLS on port 443, files compared byte for
// byte with the server's records.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "download_dlg.h"
#include "gtest/gtest.h"
#include "login_dlg.h"
#include "melvane.h"
#include "scripted_boxes.h"
#include "select_dir_dlg.h"
#include "tools/common/dialog_testing.h"
#include "tools/order-download/app.h"
#include "tools/order-download/bank_server_test.h"
#include "tools/order-download/download_files.h"

namespace halvet {
namespace {

using tools::testing::SaveScreenshot;
using tools::testing::WaitFor;
using tools::testing::WhenModal;

// GBK headers of the summary files.
std::string TradeDateHeader(const std::string& begin, const std::string& end) {
  return "\xd6\xa7\xb8\xb6\xc8\xd5\xc6\xda\xd4\xda" + begin + " - " + end +
         "\xb5\xc4\xbd\xe1\xd5\xca\xb6\xa8\xb5\xa5\xcd\xb3\xbc\xc6\r\n\r\n";
}
std::string SettleDateHeader(const std::string& date) {
  return "\xbd\xe1\xd5\xca\xc8\xd5\xc6\xda\xce\xaa" + date +
         "\xb5\xc4\xbd\xe1\xd5\xca\xb6\xa8\xb5\xa5\xcd\xb3\xbc\xc6\r\n\r\n";
}
std::string UnsettledHeader(const std::string& today) {
  return today + "\xb5\xc4\xce\xb4\xbd\xe1\xd5\xca\xb6\xa8\xb5\xa5\xcd\xb3\xbc\xc6\r\n\r\n";
}
std::string RefundHeader(const std::string& begin, const std::string& end) {
  return "\xcd\xcb\xbf\xee\xc8\xd5\xc6\xda\xd4\xda" + begin + " - " + end +
         "\xb5\xc4\xcd\xb3\xbc\xc6\r\n\r\n";
}

class EndToEndTest : public BankServerTest {
 protected:
  // Logs on through the logon dialog as a merchant would.
  void LogOnThroughTheDialog() {
    CLoginDlg login(boxes_);
    login.show();
    QTest::keyClicks(login.Item<QLineEdit>(IDC_BRANCH_NO), QStringLiteral("0755"));
    QTest::keyClicks(login.Item<QLineEdit>(IDC_MERCHANT_NO), QStringLiteral("000054"));
    QTest::keyClicks(login.Item<QLineEdit>(IDC_PASSWORD), QStringLiteral("888888"));
    QTest::mouseClick(login.Item<QPushButton>(IDC_LOGIN), Qt::LeftButton);
    ASSERT_EQ(login.result(), QDialog::Accepted) << testing::PrintToString(boxes_.Texts());
  }

  // Picks the kind and dates and presses "下载订单"; the directory dialog is
  // answered with dir. Returns once the download has begun.
  void StartDownload(CDownloadDlg& dlg, int radio, const QString& first, const QString& second,
                     bool keepSerial, const std::string& dir) {
    QTest::mouseClick(dlg.Item<QRadioButton>(radio), Qt::LeftButton);
    for (int id :
         {IDC_BEGIN_DATE, IDC_END_DATE, IDC_SETTLE_DATE, IDC_REFUND_BEGIN, IDC_REFUND_END}) {
      dlg.Item<QLineEdit>(id)->clear();
    }
    const int firstEdit = radio == IDC_BY_SETTLE_DATE ? IDC_SETTLE_DATE
                          : radio == IDC_REFUNDS      ? IDC_REFUND_BEGIN
                                                      : IDC_BEGIN_DATE;
    const int secondEdit = radio == IDC_REFUNDS ? IDC_REFUND_END : IDC_END_DATE;
    if (dlg.Item<QLineEdit>(firstEdit)->isEnabled()) {
      QTest::keyClicks(dlg.Item<QLineEdit>(firstEdit), first);
    }
    if (dlg.Item<QLineEdit>(secondEdit)->isEnabled()) {
      QTest::keyClicks(dlg.Item<QLineEdit>(secondEdit), second);
    }
    if (dlg.Item<QCheckBox>(IDC_KEEP_SERIAL)->isChecked() != keepSerial) {
      QTest::mouseClick(dlg.Item<QCheckBox>(IDC_KEEP_SERIAL), Qt::LeftButton);
    }
    WhenModal<CSelectDirDlg>([dir](CSelectDirDlg* select) {
      select->Item<QLineEdit>(IDC_DIRECTORY)->setText(QString::fromStdString(dir));
      QTest::mouseClick(select->Item<QPushButton>(1), Qt::LeftButton);
    });
    QTest::mouseClick(dlg.Item<QPushButton>(1), Qt::LeftButton);
  }

  void WaitUntilIdle(CDownloadDlg& dlg) {
    ASSERT_TRUE(WaitFor([&] { return !dlg.busy(); })) << "the download never ended";
  }

  ScriptedBoxes boxes_;
};

TEST_F(EndToEndTest, EachKindDownloadsIntoItsFiles) {
  AddSettledOrders(*server_, 900);
  AddUnsettledOrders(*server_, 250);
  AddRefunds(*server_, 250);
  LogOnThroughTheDialog();
  EXPECT_EQ(server_->Requests("DirectLogonC").size(), 1u);

  CDownloadDlg dlg(boxes_);
  dlg.show();
  std::vector<std::string> statuses;
  QObject::connect(&dlg, &CDownloadDlg::statusChanged,
                   [&](const QString& text) { statuses.push_back(text.toStdString()); });
  const std::string today = GetTodayString();

  struct Case {
    const char* name;
    int radio;
    const char* first;
    const char* second;
    bool keepSerial;
    std::string data;  // file names
    std::string summary;
    ExpectedFiles expected;
    std::string header;
    std::vector<std::string> statuses;
  };
  const std::vector<std::string> threePages = {"正在下载数据，请稍候......", "已经下载：0",
                                               "已经下载：400", "已经下载：800", ""};
  const std::vector<std::string> twoPages = {"正在下载数据，请稍候......", "已经下载：0",
                                             "已经下载：400", ""};
  const std::vector<std::string> oneCall = {"正在下载数据，请稍候......", ""};
  const Case cases[] = {
      {"settled by trade date", IDC_BY_TRADE_DATE, "20240301", "20240331", false,
       "/已结帐交易按交易日20240301_20240331.txt", "/已结帐交易按交易日汇总20240301_20240331.txt",
       ExpectedSettled(*server_, false, false, "20240301", "20240331"),
       TradeDateHeader("20240301", "20240331"), threePages},
      {"settled by trade date, keep serial", IDC_BY_TRADE_DATE, "20240301", "20240331", true,
       "/已结帐交易按交易日20240301_20240331.txt", "/已结帐交易按交易日汇总20240301_20240331.txt",
       ExpectedSettled(*server_, false, true, "20240301", "20240331"),
       TradeDateHeader("20240301", "20240331"), threePages},
      {"settled by settlement date", IDC_BY_SETTLE_DATE, "20240315", "", false,
       "/已结帐交易按结帐日20240315.txt", "/已结帐交易按结帐日汇总20240315.txt",
       ExpectedSettled(*server_, true, false, "20240315", "20240315"), SettleDateHeader("20240315"),
       twoPages},
      {"settled by settlement date, keep serial", IDC_BY_SETTLE_DATE, "20240315", "", true,
       "/已结帐交易按结帐日20240315.txt", "/已结帐交易按结帐日汇总20240315.txt",
       ExpectedSettled(*server_, true, true, "20240315", "20240315"), SettleDateHeader("20240315"),
       twoPages},
      // Keep-serial does not touch the other kinds.
      {"unsettled", IDC_UNSETTLED, "", "", true, "/未结帐定单" + today + ".txt",
       "/未结帐定单汇总" + today + ".txt", ExpectedUnsettled(*server_), UnsettledHeader(today),
       oneCall},
      {"refunds", IDC_REFUNDS, "20240306", "20240308", false, "/退款记录20240306_20240308.txt",
       "/退款记录汇总20240306_20240308.txt", ExpectedRefunds(*server_, "20240306", "20240308"),
       RefundHeader("20240306", "20240308"), oneCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    statuses.clear();
    boxes_.shown.clear();
    StartDownload(dlg, c.radio, QString::fromUtf8(c.first), QString::fromUtf8(c.second),
                  c.keepSerial, dataDir_);
    WaitUntilIdle(dlg);
    EXPECT_EQ(statuses, c.statuses);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].box.text, "下载成功！\n数据文件保存在：" + dataDir_);
    EXPECT_FALSE(boxes_.shown[0].owned);
    EXPECT_EQ(ReadFile(dataDir_ + c.data), c.expected.data);
    EXPECT_EQ(ReadFile(dataDir_ + c.summary), c.header + c.expected.summary);
    EXPECT_TRUE(dlg.Item<QPushButton>(1)->isEnabled());
    EXPECT_EQ(dlg.cursor().shape(), Qt::ArrowCursor);
  }
  // The directory is remembered once, and kept as it was chosen.
  EXPECT_EQ(ReadFile("SysConfig.txt"), "DataRoot=" + dataDir_);
  const auto pages = server_->Requests("DirectQuerySettledOrderByPage");
  ASSERT_EQ(pages.size(), 3u + 3u + 2u + 2u);
  EXPECT_NE(pages[0].body.find("&type=0&Version=1&Count=400&pos="), std::string::npos)
      << pages[0].body;
  EXPECT_NE(pages[3].body.find("&type=2&"), std::string::npos);
  EXPECT_NE(pages[6].body.find("BeginDate=20240315&EndDate=20240315&type=1&"), std::string::npos);
  EXPECT_NE(pages[8].body.find("&type=3&"), std::string::npos);
  SaveScreenshot(&dlg, QStringLiteral("download-done"));
}

TEST_F(EndToEndTest, FailedPageRetriedThenCancelled) {
  AddSettledOrders(*server_, 500);
  LogOnThroughTheDialog();
  CDownloadDlg dlg(boxes_);
  dlg.show();
  std::vector<std::string> statuses;
  QObject::connect(&dlg, &CDownloadDlg::statusChanged,
                   [&](const QString& text) { statuses.push_back(text.toStdString()); });

  // A page that fails once: Retry asks again and the download completes.
  server_->Script("DirectQuerySettledOrderByPage", {"", 500});
  boxes_.answer = [](const Box& box) {
    return box.buttons == BoxButtons::kRetryCancel ? BoxAnswer::kRetry : BoxAnswer::kOk;
  };
  StartDownload(dlg, IDC_BY_TRADE_DATE, QStringLiteral("20240301"), QStringLiteral("20240331"),
                false, dataDir_);
  WaitUntilIdle(dlg);
  const std::vector<std::string> retried = {"正在下载数据，请稍候......", "已经下载：0",
                                            "已经下载：0", "已经下载：400", ""};
  EXPECT_EQ(statuses, retried);
  const std::string message = "Can't get settled orders: Request Failured with code: 500";
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].box.text, "下载定单出错：" + message);
  EXPECT_EQ(boxes_.shown[0].box.caption, QApplication::applicationName().toStdString());
  EXPECT_EQ(boxes_.shown[0].box.buttons, BoxButtons::kRetryCancel);
  EXPECT_FALSE(boxes_.shown[0].owned);
  EXPECT_EQ(boxes_.shown[1].box.text, "下载成功！\n数据文件保存在：" + dataDir_);
  const std::string data = dataDir_ + "/已结帐交易按交易日20240301_20240331.txt";
  EXPECT_EQ(ReadFile(data), ExpectedSettled(*server_, false, false, "20240301", "20240331").data);

  // Cancel ends the download with the library's message, and no file.
  std::filesystem::remove(data);
  statuses.clear();
  boxes_.shown.clear();
  server_->Script("DirectQuerySettledOrderByPage", {"", 500});
  boxes_.answer = [](const Box& box) {
    return box.buttons == BoxButtons::kRetryCancel ? BoxAnswer::kCancel : BoxAnswer::kOk;
  };
  StartDownload(dlg, IDC_BY_TRADE_DATE, QStringLiteral("20240301"), QStringLiteral("20240331"),
                false, dataDir_);
  WaitUntilIdle(dlg);
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].box.text, message);
  EXPECT_EQ(boxes_.shown[1].box.caption, "QEL-商户订单下载工具");
  EXPECT_EQ(boxes_.shown[1].box.icon, BoxIcon::kStop);
  const std::vector<std::string> cancelled = {"正在下载数据，请稍候......", "已经下载：0", ""};
  EXPECT_EQ(statuses, cancelled);
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_TRUE(dlg.Item<QPushButton>(1)->isEnabled());
}

TEST_F(EndToEndTest, MissingDirectoryCreatedOrDownloadStops) {
  AddUnsettledOrders(*server_, 3);
  LogOnThroughTheDialog();
  CDownloadDlg dlg(boxes_);
  dlg.show();
  // Declined: nothing is downloaded.
  boxes_.answer = [](const Box&) { return BoxAnswer::kNo; };
  StartDownload(dlg, IDC_UNSETTLED, "", "", false, dataDir_ + "/new");
  EXPECT_FALSE(dlg.busy());
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"您指定的目录不存在，是否创建该目录？"});
  EXPECT_TRUE(server_->Requests("DirectQueryUnsettledOrderByPage").empty());
  // Accepted: made, remembered, downloaded into.
  boxes_.shown.clear();
  boxes_.answer = [](const Box& box) {
    return box.buttons == BoxButtons::kYesNo ? BoxAnswer::kYes : BoxAnswer::kOk;
  };
  StartDownload(dlg, IDC_UNSETTLED, "", "", false, dataDir_ + "/new");
  WaitUntilIdle(dlg);
  EXPECT_EQ(boxes_.shown.back().box.text, "下载成功！\n数据文件保存在：" + dataDir_ + "/new");
  EXPECT_EQ(ReadFile(dataDir_ + "/new/未结帐定单" + GetTodayString() + ".txt"),
            ExpectedUnsettled(*server_).data);
  EXPECT_EQ(dlg.form().m_strDataRoot, dataDir_ + "/new");
}

// The whole program: logon, a download closed while a page is in flight.
TEST_F(EndToEndTest, ClosingWhileADownloadRunsWaitsForItThenLogsOff) {
  AddSettledOrders(*server_, 10);
  // The first page answers late and says more pages follow.
  const int kDelayMs = 700;
  server_->Script("DirectQuerySettledOrderByPage",
                  {"Y\nS at=1&q=0/20240301/20240331\nY\n20240301\n20240302\n1.00\n9000000001\n0\n"
                   "02\n0.01\n20240301\n101010\n",
                   200, std::chrono::milliseconds(kDelayMs)});
  boxes_.answer = [](const Box& box) {
    return box.buttons == BoxButtons::kYesNo ? BoxAnswer::kYes : BoxAnswer::kOk;
  };
  QElapsedTimer sinceDownload;
  bool closed = false;
  WhenModal<CLoginDlg>([&](CLoginDlg* login) {
    QTest::keyClicks(login->Item<QLineEdit>(IDC_BRANCH_NO), QStringLiteral("0755"));
    QTest::keyClicks(login->Item<QLineEdit>(IDC_MERCHANT_NO), QStringLiteral("000054"));
    QTest::keyClicks(login->Item<QLineEdit>(IDC_PASSWORD), QStringLiteral("888888"));
    WhenModal<CDownloadDlg>([&](CDownloadDlg* dlg) {
      sinceDownload.start();
      StartDownload(*dlg, IDC_BY_TRADE_DATE, QStringLiteral("20240301"), QStringLiteral("20240331"),
                    false, dataDir_);
      ASSERT_TRUE(
          WaitFor([&] { return server_->Requests("DirectQuerySettledOrderByPage").size() == 1; }));
      EXPECT_TRUE(dlg->busy());
      SaveScreenshot(dlg, QStringLiteral("download-busy"));
      EXPECT_EQ(dlg->cursor().shape(), Qt::WaitCursor);
      EXPECT_EQ(dlg->Control(2)->cursor().shape(), Qt::ArrowCursor);
      // No second download, whatever the key or button.
      QTest::keyClick(dlg, Qt::Key_Return);
      QTest::keyClick(dlg, Qt::Key_Enter);
      QTest::mouseClick(dlg->Item<QPushButton>(1), Qt::LeftButton);
      EXPECT_EQ(QApplication::activeModalWidget(), dlg);
      // The close box.
      dlg->close();
      closed = true;
    });
    QTest::mouseClick(login->Item<QPushButton>(IDC_LOGIN), Qt::LeftButton);
  });
  CHalvetApp app(boxes_);
  EXPECT_FALSE(app.InitInstance());
  ASSERT_TRUE(closed);

  // Asked, answered Yes; the in-flight page ended before the dialog did.
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"下载未完成，您确认要退出吗？"});
  EXPECT_GE(sinceDownload.elapsed(), kDelayMs);
  // The loop stopped after that page; then, and only then, the logoff.
  std::vector<std::string> commands;
  for (const auto& r : server_->Requests()) commands.push_back(r.command);
  const std::vector<std::string> expected = {"DirectEnter", "DirectLogonC",
                                             "DirectQuerySettledOrderByPage", "DirectExit"};
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataDir_),
                          std::filesystem::directory_iterator()),
            0);
  EXPECT_EQ(Logout(), 3);  // logged off already
}

TEST_F(EndToEndTest, ClosingWhileTheResultBoxIsOpen) {
  AddUnsettledOrders(*server_, 3);
  LogOnThroughTheDialog();
  auto dlg = std::make_unique<CDownloadDlg>(boxes_);
  dlg->show();
  boxes_.holdOpen = true;
  StartDownload(*dlg, IDC_UNSETTLED, "", "", false, dataDir_);
  ASSERT_TRUE(WaitFor([&] { return boxes_.shown.size() == 1; }));
  // Busy until the box is closed.
  EXPECT_TRUE(dlg->busy());
  boxes_.answer = [](const Box&) { return BoxAnswer::kYes; };
  dlg->close();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_FALSE(dlg->busy());
  boxes_.ReleaseHeld();  // the box was closed for the user: its answer goes nowhere
  dlg.reset();
  EXPECT_EQ(boxes_.shown[1].box.text, "下载未完成，您确认要退出吗？");
}

TEST_F(EndToEndTest, CancelledLogonLogsOffAndShowsNoDownload) {
  bool downloadShown = false;
  WhenModal<CLoginDlg>([&](CLoginDlg* login) {
    // A failed attempt first: the box, the button enabled again.
    QTest::keyClicks(login->Item<QLineEdit>(IDC_BRANCH_NO), QStringLiteral("0755"));
    QTest::keyClicks(login->Item<QLineEdit>(IDC_MERCHANT_NO), QStringLiteral("000054"));
    QTest::keyClicks(login->Item<QLineEdit>(IDC_PASSWORD), QStringLiteral("1"));
    QTest::mouseClick(login->Item<QPushButton>(IDC_LOGIN), Qt::LeftButton);
    EXPECT_TRUE(login->Item<QPushButton>(IDC_LOGIN)->isEnabled());
    QTest::mouseClick(login->Item<QPushButton>(2), Qt::LeftButton);
  });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* dlg = qobject_cast<CDownloadDlg*>(QApplication::activeModalWidget())) {
      downloadShown = true;
      dlg->done(QDialog::Rejected);
    }
  });
  watch.start(5);
  CHalvetApp app(boxes_);
  app.InitInstance();
  watch.stop();
  EXPECT_FALSE(downloadShown);
  EXPECT_EQ(boxes_.Texts(),
            std::vector<std::string>{"登录失败：\r\nLogin failed: 商户号或密码错误"});
  // Logout ran, with nobody logged on: nothing to send.
  EXPECT_TRUE(server_->Requests("DirectExit").empty());
  EXPECT_EQ(server_->Requests("DirectLogonC").size(), 1u);
}

}  // namespace
}  // namespace halvet
