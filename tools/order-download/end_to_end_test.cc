// The program end to end: its real dialogs driven offscreen against the
// stand-in payment server over real TLS on port 443, files compared byte for
// byte with the server's records.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "download_dlg.h"
#include "gtest/gtest.h"
#include "login_dlg.h"
#include "melvane.h"
#include "sandbox/testing/as_user.h"
#include "sandbox/testing/connection_catcher.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/loopback.h"
#include "select_dir_dlg.h"
#include "tools/common/testing/dialog_testing.h"
#include "tools/order-download/app.h"
#include "tools/order-download/download_files.h"
#include "tools/order-download/testing/bank_server_test.h"
#include "tools/order-download/testing/scripted_boxes.h"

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

// Input as the window system delivers it, so that Qt's modality decides
// whether a window takes it.
void ClickThroughWindow(QWidget* w) {
  QWidget* top = w->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    w->mapTo(top, w->rect().center()));
}
void KeyThroughWindow(QWidget* top, Qt::Key key) { QTest::keyClick(top->windowHandle(), key); }
void TypeThroughWindow(QWidget* edit, const QString& text) {
  ClickThroughWindow(edit);
  for (const QChar c : text) {
    QTest::keyClick(edit->window()->windowHandle(), c.toLatin1());
  }
}

// The test merchant's branch and merchant numbers, and password, typed into
// the logon dialog.
void TypeLogon(CLoginDlg* login, const QString& password) {
  QTest::keyClicks(login->Item<QLineEdit>(IDC_BRANCH_NO), QStringLiteral("0755"));
  QTest::keyClicks(login->Item<QLineEdit>(IDC_MERCHANT_NO), QStringLiteral("000054"));
  QTest::keyClicks(login->Item<QLineEdit>(IDC_PASSWORD), password);
}

// The box owned by no window that is shown, or null; waits for it.
QMessageBox* OwnerlessBox() {
  QMessageBox* found = nullptr;
  WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box != nullptr && box->isVisible() && box->parentWidget() == nullptr) found = box;
    }
    return found != nullptr;
  });
  return found;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) : widget_(w) { w->installEventFilter(this); }
  ~PaintCounter() override { widget_->removeEventFilter(this); }
  int count = 0;

 private:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
  QWidget* widget_;
};

// Lets a silent server's connections go after a while, so that a library
// call stuck on the dialogs' own thread fails the test rather than holding
// it for the library's hour.
class Watchdog {
 public:
  Watchdog(sandbox::ConnectionCatcher& server, std::chrono::seconds after)
      : thread_([this, &server, after] {
          std::unique_lock<std::mutex> lock(mu_);
          if (!cv_.wait_for(lock, after, [this] { return done_; })) server.CloseAll();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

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
    EXPECT_EQ(dlg.Control(IDC_REFUND_END)->cursor().shape(), Qt::IBeamCursor);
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

// Root running the tool in a user's folder downloads into the data
// directory the user's configuration names only as that user could: nothing
// is written into a folder of root's alone it names, nor through the user's
// links to another user's files, reached through that user's folder and
// back or through that user's process under /proc. A folder root chooses
// itself is its own.
TEST_F(EndToEndTest, RootDownloadingForAUserGoesOnlyWhereTheUserCould) {
  AddUnsettledOrders(*server_, 3);
  const sandbox::User user{4242, 4343, {}};
  const sandbox::User other{4747, 4747, {}};
  // The other user's folder beside the user's, met first on the way.
  char made[] = "/tmp/halvet-other-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string others = made;
  ASSERT_EQ(chown(others.c_str(), other.uid, other.gid), 0);
  ASSERT_TRUE(sandbox::RunAsUser(other, [&others] {
    std::ofstream(others + "/important.txt") << "the other user's";
    return chmod((others + "/important.txt").c_str(), 0600) == 0;
  }));
  const sandbox::WaitingProcess othersProcess(other);
  ASSERT_GT(othersProcess.pid(), 0);
  ASSERT_EQ(chmod(workDir_.c_str(), 0755), 0);
  ASSERT_EQ(chown(workDir_.c_str(), user.uid, user.gid), 0);
  const std::string today = GetTodayString();
  // A folder of root's alone, holding a file under the download's name.
  char madePrivate[] = "/tmp/halvet-private-XXXXXX";
  ASSERT_NE(mkdtemp(madePrivate), nullptr);
  const std::string roots = madePrivate;
  std::ofstream(roots + "/未结帐定单" + today + ".txt") << "root's alone";
  const std::string kRoots[] = {
      roots,
      others + "/../" + std::filesystem::path(workDir_).filename().string() + "/dl",
      "/proc/" + std::to_string(othersProcess.pid()) + "/root" + workDir_ + "/dl",
  };
  LogOnThroughTheDialog();
  for (const std::string& root : kRoots) {
    SCOPED_TRACE(root);
    std::filesystem::remove_all(workDir_ + "/dl");
    ASSERT_TRUE(sandbox::RunAsUser(user, [&] {
      std::ofstream("SysConfig.txt") << "DataRoot=" << root;
      return mkdir("dl", 0755) == 0 &&
             symlink((others + "/important.txt").c_str(),
                     ("dl/未结帐定单" + today + ".txt").c_str()) == 0 &&
             symlink((others + "/made.txt").c_str(),
                     ("dl/未结帐定单汇总" + today + ".txt").c_str()) == 0;
    }));
    boxes_.shown.clear();
    CDownloadDlg dlg(boxes_);
    dlg.show();
    ASSERT_EQ(dlg.form().m_strDataRoot, root);
    // The directory dialog confirmed with what it shows.
    StartDownload(dlg, IDC_UNSETTLED, "", "", false, dlg.form().m_strDataRoot);
    WaitUntilIdle(dlg);
    EXPECT_EQ(boxes_.Texts(),
              std::vector<std::string>{root + "/未结帐定单" + today + ".txt: Permission denied"});
    EXPECT_EQ(ReadFile(others + "/important.txt"), "the other user's");
    EXPECT_FALSE(std::filesystem::exists(others + "/made.txt"));
    EXPECT_EQ(ReadFile(roots + "/未结帐定单" + today + ".txt"), "root's alone");
    EXPECT_FALSE(std::filesystem::exists(roots + "/未结帐定单汇总" + today + ".txt"));
  }
  // A folder root itself chooses in the directory dialog is root's to write
  // in, and the user's configuration remembers it.
  const std::string mine = roots + "/mine";
  ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
  boxes_.shown.clear();
  CDownloadDlg dlg(boxes_);
  dlg.show();
  StartDownload(dlg, IDC_UNSETTLED, "", "", false, mine);
  WaitUntilIdle(dlg);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"下载成功！\n数据文件保存在：" + mine});
  EXPECT_EQ(ReadFile(mine + "/未结帐定单" + today + ".txt"), ExpectedUnsettled(*server_).data);
  EXPECT_EQ(ReadFile("SysConfig.txt"), "DataRoot=" + mine);
  std::filesystem::remove_all(others);
  std::filesystem::remove_all(roots);
}

// A NUL in the configuration file: the directory ends there, where the
// system's calls would stop, so a file of that name is no directory to write
// into, and nothing is written over it.
TEST_F(EndToEndTest, NulInTheConfigurationWritesOverNoFile) {
  AddSettledOrders(*server_, 5);
  const std::string notes = dataDir_ + "/notes.txt";
  const std::string content = "notes of mine\r\n";
  std::ofstream(notes, std::ios::binary) << content;
  const std::string config = "DataRoot=" + notes + std::string(1, '\0') + "/x";
  std::ofstream("SysConfig.txt", std::ios::binary) << config;
  LogOnThroughTheDialog();
  CDownloadDlg dlg(boxes_);
  dlg.show();
  // The directory dialog confirmed with what it shows.
  StartDownload(dlg, IDC_BY_TRADE_DATE, QStringLiteral("20240301"), QStringLiteral("20240331"),
                false, dlg.form().m_strDataRoot);
  WaitUntilIdle(dlg);
  EXPECT_EQ(boxes_.Texts(),
            std::vector<std::string>{notes +
                                     "/已结帐交易按交易日20240301_20240331.txt: Not a directory"});
  EXPECT_EQ(ReadFile(notes), content);
  EXPECT_EQ(ReadFile("SysConfig.txt"), config);
}

// The real boxes while the dialog runs exec(), every input sent through the
// window system: the worker's boxes take it, and so does the dialog while
// one is shown; one download after another.
TEST_F(EndToEndTest, WorkerBoxesAndTheRunningDialogTakeInput) {
  AddSettledOrders(*server_, 500);
  AddUnsettledOrders(*server_, 3);
  LogOn();
  QtBoxPresenter boxes;
  CDownloadDlg dlg(boxes);
  // Chooses the kind (and types the first date) and the directory, and
  // presses "下载订单".
  const auto start = [&](int radio, const QString& first, const QString& second) {
    ClickThroughWindow(dlg.Control(radio));
    for (int id : {IDC_BEGIN_DATE, IDC_END_DATE, IDC_SETTLE_DATE}) dlg.Item<QLineEdit>(id)->clear();
    if (!first.isEmpty()) {
      TypeThroughWindow(dlg.Control(radio == IDC_BY_SETTLE_DATE ? IDC_SETTLE_DATE : IDC_BEGIN_DATE),
                        first);
    }
    if (!second.isEmpty()) TypeThroughWindow(dlg.Control(IDC_END_DATE), second);
    WhenModal<CSelectDirDlg>([this](CSelectDirDlg* select) {
      select->Item<QLineEdit>(IDC_DIRECTORY)->setText(QString::fromStdString(dataDir_));
      KeyThroughWindow(select, Qt::Key_Return);
    });
    ClickThroughWindow(dlg.Control(1));
  };
  bool ran = false;
  WhenModal<CDownloadDlg>([&](CDownloadDlg*) {
    ran = true;
    // The success box: the dialog takes input while it is shown.
    start(IDC_UNSETTLED, {}, {});
    QMessageBox* box = OwnerlessBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromStdString("下载成功！\n数据文件保存在：" + dataDir_));
    EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    SaveScreenshot(box, QStringLiteral("box-downloaded"));
    EXPECT_TRUE(WaitFor([&] { return QGuiApplication::focusWindow() == box->windowHandle(); }))
        << "the box did not take the keyboard";
    EXPECT_TRUE(dlg.busy());
    ClickThroughWindow(dlg.Control(IDC_REFUNDS));
    EXPECT_TRUE(dlg.Item<QRadioButton>(IDC_REFUNDS)->isChecked());
    // Return answers it, also while a box of the dialog's own asks; the
    // dialog is idle again.
    bool asked = false;
    WhenModal<QMessageBox>([&](QMessageBox* ask) {
      asked = true;
      EXPECT_EQ(ask->text(), QStringLiteral("下载未完成，您确认要退出吗？"));
      KeyThroughWindow(box, Qt::Key_Return);
      EXPECT_TRUE(WaitFor([&] { return !dlg.busy(); })) << "the box took no input";
      KeyThroughWindow(ask, Qt::Key_Escape);
    });
    ClickThroughWindow(dlg.Control(2));
    ASSERT_TRUE(asked);
    EXPECT_FALSE(dlg.busy());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.Item<QPushButton>(1)->isEnabled());
    EXPECT_EQ(ReadFile(dataDir_ + "/未结帐定单" + GetTodayString() + ".txt"),
              ExpectedUnsettled(*server_).data);

    // A second download, whose first page fails: Retry is chosen.
    server_->Script("DirectQuerySettledOrderByPage", {"", 500});
    start(IDC_BY_TRADE_DATE, QStringLiteral("20240301"), QStringLiteral("20240331"));
    box = OwnerlessBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button(QMessageBox::Retry)->text(), QStringLiteral("重试(&R)"));
    SaveScreenshot(box, QStringLiteral("box-page-failed"));
    ClickThroughWindow(box->button(QMessageBox::Retry));
    ASSERT_TRUE(WaitFor([&] {
      QMessageBox* next = OwnerlessBox();
      return next != nullptr && next->text().startsWith(QStringLiteral("下载成功"));
    }));
    KeyThroughWindow(OwnerlessBox(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !dlg.busy(); }));
    EXPECT_EQ(server_->Requests("DirectQuerySettledOrderByPage").size(), 3u);
    EXPECT_EQ(ReadFile(dataDir_ + "/已结帐交易按交易日20240301_20240331.txt"),
              ExpectedSettled(*server_, false, false, "20240301", "20240331").data);

    // No records: the no-data box, dismissed with Esc.
    start(IDC_BY_SETTLE_DATE, QStringLiteral("20240101"), {});
    box = OwnerlessBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("无结帐订单数据!"));
    SaveScreenshot(box, QStringLiteral("box-no-data"));
    KeyThroughWindow(box, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !dlg.busy(); }));

    // Closing asks in a box owned by the dialog; Return answers Yes.
    WhenModal<QMessageBox>([](QMessageBox* ask) {
      EXPECT_EQ(ask->text(), QStringLiteral("您确认要退出吗？"));
      KeyThroughWindow(ask, Qt::Key_Return);
    });
    ClickThroughWindow(dlg.Control(2));
  });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(dlg.EndWorker(kWorkerWait) == nullptr);
}

// The boxes a logon and the directory show, pictured as the program shows
// them and answered through the window system.
TEST_F(EndToEndTest, LogonAndDirectoryBoxesAsShown) {
  QtBoxPresenter boxes;
  {
    CLoginDlg login(boxes);
    login.show();
    QTest::keyClicks(login.Item<QLineEdit>(IDC_BRANCH_NO), QStringLiteral("0755"));
    QTest::keyClicks(login.Item<QLineEdit>(IDC_MERCHANT_NO), QStringLiteral("000054"));
    QTest::keyClicks(login.Item<QLineEdit>(IDC_PASSWORD), QStringLiteral("1"));
    bool shown = false;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      shown = true;
      EXPECT_EQ(box->text(), QStringLiteral("登录失败：\nLogin failed: 商户号或密码错误"));
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      SaveScreenshot(box, QStringLiteral("box-logon-failed"));
      KeyThroughWindow(box, Qt::Key_Return);
    });
    ClickThroughWindow(login.Control(IDC_LOGIN));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(login.Item<QPushButton>(IDC_LOGIN)->isEnabled());
  }

  CDownloadDlg dlg(boxes);
  dlg.show();
  ClickThroughWindow(dlg.Control(IDC_UNSETTLED));
  // Its parent is missing: the question, Yes, then the failure.
  const std::string missing = workDir_ + "/missing/orders";
  WhenModal<CSelectDirDlg>([&](CSelectDirDlg* select) {
    select->Item<QLineEdit>(IDC_DIRECTORY)->setText(QString::fromStdString(missing));
    KeyThroughWindow(select, Qt::Key_Return);
  });
  std::vector<QString> texts;
  WhenModal<QMessageBox>([&](QMessageBox* ask) {
    texts.push_back(ask->text());
    EXPECT_EQ(ask->button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    SaveScreenshot(ask, QStringLiteral("box-create-directory"));
    WhenModal<QMessageBox>([&](QMessageBox* failed) {
      texts.push_back(failed->text());
      SaveScreenshot(failed, QStringLiteral("box-create-directory-failed"));
      KeyThroughWindow(failed, Qt::Key_Return);
    });
    KeyThroughWindow(ask, Qt::Key_Return);
  });
  ClickThroughWindow(dlg.Control(1));
  const std::vector<QString> expected = {QStringLiteral("您指定的目录不存在，是否创建该目录？"),
                                         QStringLiteral("创建目录失败，请指定一个合法的目录名！")};
  EXPECT_EQ(texts, expected);
  EXPECT_FALSE(dlg.busy());
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A folder name pasted into the directory dialog with a control character
// inside, as the running dialog meets it: the field keeps the character, and
// the name is refused with the box that asks for a valid one; nothing is
// made, remembered or downloaded. A line feed at the end is trimmed away and
// the download goes on.
TEST_F(EndToEndTest, PastedNameHoldingALineBreakIsRefused) {
  AddUnsettledOrders(*server_, 3);
  const std::string config = "DataRoot=" + dataDir_;
  std::ofstream("SysConfig.txt", std::ios::binary) << config;
  LogOn();
  QtBoxPresenter boxes;
  const struct {
    const char* what;
    std::string pasted;
    std::string kept;  // empty: refused
  } cases[] = {
      {"line feed inside", dataDir_ + "/a\nb", ""},
      {"NUL inside", dataDir_ + "/a" + std::string(1, '\0') + "b", ""},
      {"line feed at the end", dataDir_ + "/new\n", dataDir_ + "/new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t pagesBefore = server_->Requests("DirectQueryUnsettledOrderByPage").size();
    const QString pasted = QString::fromStdString(c.pasted);
    std::vector<QString> texts;  // of the boxes the download button brings
    CDownloadDlg dlg(boxes);
    WhenModal<CDownloadDlg>([&](CDownloadDlg*) {
      ClickThroughWindow(dlg.Control(IDC_UNSETTLED));
      QGuiApplication::clipboard()->setText(pasted);
      WhenModal<CSelectDirDlg>([&](CSelectDirDlg* select) {
        auto* edit = select->Item<QLineEdit>(IDC_DIRECTORY);
        ClickThroughWindow(edit);
        QTest::keyClick(select->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(select->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), pasted);
        KeyThroughWindow(select, Qt::Key_Return);
      });
      WhenModal<QMessageBox>([&](QMessageBox* box) {
        texts.push_back(box->text());
        if (c.kept.empty()) {
          EXPECT_EQ(box->icon(), QMessageBox::Critical);
          SaveScreenshot(box, QStringLiteral("box-directory-name-refused"));
        }
        // Yes, when it asks whether to make the folder.
        KeyThroughWindow(box, Qt::Key_Return);
      });
      ClickThroughWindow(dlg.Control(1));
      if (!c.kept.empty()) {
        QMessageBox* done = OwnerlessBox();
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(done->text(), QString::fromStdString("下载成功！\n数据文件保存在：" + c.kept));
        KeyThroughWindow(done, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return !dlg.busy(); }));
      }
      EXPECT_FALSE(dlg.busy());
      WhenModal<QMessageBox>([](QMessageBox* ask) { KeyThroughWindow(ask, Qt::Key_Return); });
      ClickThroughWindow(dlg.Control(2));
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    if (c.kept.empty()) {
      EXPECT_EQ(texts,
                std::vector<QString>{QStringLiteral("创建目录失败，请指定一个合法的目录名！")});
      EXPECT_EQ(dlg.form().m_strDataRoot, dataDir_);
      EXPECT_TRUE(std::filesystem::is_empty(dataDir_));
      EXPECT_EQ(ReadFile("SysConfig.txt"), config);
      EXPECT_EQ(server_->Requests("DirectQueryUnsettledOrderByPage").size(), pagesBefore);
      continue;
    }
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("您指定的目录不存在，是否创建该目录？")});
    EXPECT_EQ(ReadFile(c.kept + "/未结帐定单" + GetTodayString() + ".txt"),
              ExpectedUnsettled(*server_).data);
    EXPECT_EQ(ReadFile("SysConfig.txt"), "DataRoot=" + c.kept);
  }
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
    TypeLogon(login, QStringLiteral("888888"));
    WhenModal<CDownloadDlg>([&](CDownloadDlg* dlg) {
      sinceDownload.start();
      StartDownload(*dlg, IDC_BY_TRADE_DATE, QStringLiteral("20240301"), QStringLiteral("20240331"),
                    false, dataDir_);
      ASSERT_TRUE(
          WaitFor([&] { return server_->Requests("DirectQuerySettledOrderByPage").size() == 1; }));
      EXPECT_TRUE(dlg->busy());
      SaveScreenshot(dlg, QStringLiteral("download-busy"));
      // The wait cursor everywhere but over the two buttons that still work,
      // the edits included.
      EXPECT_EQ(dlg->cursor().shape(), Qt::WaitCursor);
      for (QWidget* w : dlg->Controls()) {
        const bool works = w == dlg->Control(2) || w == dlg->Control(IDC_HELP_BUTTON);
        EXPECT_EQ(w->cursor().shape(), works ? Qt::ArrowCursor : Qt::WaitCursor)
            << w->objectName().toStdString();
      }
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

// A page that never comes: the dialog ends at once on Yes and the program
// within a few seconds, without logging off, as the library is still busy
// with the worker's call.
TEST_F(EndToEndTest, ClosingDuringAStalledPageEndsWithoutTheWorker) {
  AddSettledOrders(*server_, 10);
  // Far longer than the program waits for it.
  const auto stall = kWorkerWait * 4;
  server_->Script("DirectQuerySettledOrderByPage", {"", 200, stall});
  boxes_.answer = [](const Box& box) {
    return box.buttons == BoxButtons::kYesNo ? BoxAnswer::kYes : BoxAnswer::kOk;
  };
  bool closed = false;
  WhenModal<CLoginDlg>([&](CLoginDlg* login) {
    TypeLogon(login, QStringLiteral("888888"));
    WhenModal<CDownloadDlg>([&](CDownloadDlg* dlg) {
      StartDownload(*dlg, IDC_BY_TRADE_DATE, QStringLiteral("20240301"), QStringLiteral("20240331"),
                    false, dataDir_);
      ASSERT_TRUE(
          WaitFor([&] { return server_->Requests("DirectQuerySettledOrderByPage").size() == 1; }));
      KeyThroughWindow(dlg, Qt::Key_Escape);
      // Gone at once, idle, not frozen on the call in flight.
      EXPECT_FALSE(dlg->isVisible());
      EXPECT_FALSE(dlg->busy());
      closed = true;
    });
    QTest::mouseClick(login->Item<QPushButton>(IDC_LOGIN), Qt::LeftButton);
  });
  CHalvetApp app(boxes_);
  EXPECT_FALSE(app.InitInstance());
  ASSERT_TRUE(closed);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"下载未完成，您确认要退出吗？"});
  // Left running, and no logoff overlapped its call.
  ASSERT_NE(app.leftWorker(), nullptr);
  EXPECT_TRUE(server_->Requests("DirectExit").empty());
  // Once the page comes the worker ends, with no file and no box; the test's
  // logoff then follows its call.
  ASSERT_TRUE(app.leftWorker()->WaitFor(stall + std::chrono::seconds(60)));
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataDir_),
                          std::filesystem::directory_iterator()),
            0);
}

// A bank that takes the connection and never answers: the logon dialog keeps
// painting with its inputs disabled, and Esc, "取消" or the close box end the
// program within seconds, with no box and no logoff, the logon left inside
// its call.
TEST_F(EndToEndTest, ClosingWhileTheLogonWaitsForASilentServer) {
  const struct {
    const char* name;
    std::function<void(CLoginDlg*)> close;
  } closings[] = {
      {"Esc", [](CLoginDlg* login) { KeyThroughWindow(login, Qt::Key_Escape); }},
      {"取消", [](CLoginDlg* login) { ClickThroughWindow(login->Item<QPushButton>(2)); }},
      {"close box", [](CLoginDlg* login) { login->close(); }},
  };
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.name);
    const std::string host = sandbox::FreeLoopbackHost({443});
    sandbox::ConnectionCatcher silent(host, 443, sandbox::ConnectionCatcher::Peers::kHeld);
    sandbox::EnvironmentSetting server("HALVET_SERVER", host.c_str());
    Watchdog watchdog(silent, std::chrono::seconds(15));
    QElapsedTimer sinceClosing;
    bool closed = false;
    WhenModal<CLoginDlg>([&](CLoginDlg* login) {
      TypeLogon(login, QStringLiteral("888888"));
      // Runs while the logon waits, if the dialog's events run meanwhile.
      QTimer::singleShot(0, login, [&, login] {
        ASSERT_TRUE(WaitFor([&] { return silent.Connections() > 0; }));
        EXPECT_TRUE(boxes_.shown.empty()) << testing::PrintToString(boxes_.Texts());
        for (int id : {IDC_BRANCH_NO, IDC_MERCHANT_NO, IDC_USER_NO, IDC_PASSWORD, IDC_PROXY,
                       IDC_PROXY_PORT, IDC_LOGIN}) {
          EXPECT_FALSE(login->Control(id)->isEnabled()) << id;
        }
        EXPECT_TRUE(login->Item<QPushButton>(2)->isEnabled());
        PaintCounter paints(login);
        login->update();
        EXPECT_TRUE(WaitFor([&] { return paints.count > 0; }, 2000));
        SaveScreenshot(login, QStringLiteral("login-waiting"));
        // Enter presses no button meanwhile.
        KeyThroughWindow(login, Qt::Key_Return);
        EXPECT_TRUE(login->isVisible());
        sinceClosing.start();
        closing.close(login);
        EXPECT_FALSE(login->isVisible());
        closed = true;
      });
      QTest::mouseClick(login->Item<QPushButton>(IDC_LOGIN), Qt::LeftButton);
    });
    CHalvetApp app(boxes_);
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(closed);
    EXPECT_LT(sinceClosing.elapsed(), 5000);
    EXPECT_TRUE(boxes_.shown.empty()) << testing::PrintToString(boxes_.Texts());
    // Left inside the logon, which main then does not wait for.
    ASSERT_NE(app.leftWorker(), nullptr);
    // Let go, the logon fails and its thread ends before the next call.
    silent.CloseAll();
    EXPECT_TRUE(app.leftWorker()->WaitFor(std::chrono::seconds(60)));
  }
}

// A logon the bank refuses: the box, then the inputs back and the focus where
// Enter was pressed, ready for the correction.
TEST_F(EndToEndTest, RefusedLogonGivesTheInputsAndTheFocusBack) {
  CLoginDlg login(boxes_);
  login.show();
  QApplication::setActiveWindow(&login);
  TypeLogon(&login, QStringLiteral("1"));
  auto* password = login.Item<QLineEdit>(IDC_PASSWORD);
  password->setFocus();
  KeyThroughWindow(&login, Qt::Key_Return);
  EXPECT_EQ(boxes_.Texts(),
            std::vector<std::string>{"登录失败：\r\nLogin failed: 商户号或密码错误"});
  EXPECT_TRUE(login.isVisible());
  for (int id : {IDC_BRANCH_NO, IDC_MERCHANT_NO, IDC_USER_NO, IDC_PASSWORD, IDC_PROXY,
                 IDC_PROXY_PORT, IDC_LOGIN}) {
    EXPECT_TRUE(login.Control(id)->isEnabled()) << id;
  }
  EXPECT_EQ(login.focusWidget(), password);
  // Corrected, Enter logs on.
  password->clear();
  QTest::keyClicks(password, QStringLiteral("888888"));
  KeyThroughWindow(&login, Qt::Key_Return);
  EXPECT_EQ(login.result(), QDialog::Accepted);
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

// The library has one logon for the whole process. The test logs it on behind
// the dialog's back before the cancel, so that the program's logoff has
// something to end and the bank sees it; with nobody logged on it would send
// nothing.
TEST_F(EndToEndTest, CancelledLogonLogsOffAndShowsNoDownload) {
  bool downloadShown = false;
  WhenModal<CLoginDlg>([&](CLoginDlg* login) {
    // A failed attempt first: the box, the button enabled again.
    TypeLogon(login, QStringLiteral("1"));
    QTest::mouseClick(login->Item<QPushButton>(IDC_LOGIN), Qt::LeftButton);
    EXPECT_TRUE(login->Item<QPushButton>(IDC_LOGIN)->isEnabled());
    // No call of the dialog's is in flight now.
    LogOn();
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
  // The dialog's refused logon, the test's own, then the program's one
  // logoff.
  std::vector<std::string> commands;
  for (const auto& r : server_->Requests()) commands.push_back(r.command);
  const std::vector<std::string> expected = {"DirectEnter", "DirectLogonC", "DirectEnter",
                                             "DirectLogonC", "DirectExit"};
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(Logout(), 3);  // logged off already
}

}  // namespace
}  // namespace halvet
