/*
 * Checks the download task against a local bank server, with a recording object in place of the
 * dialog. The fixture's tests call Run directly on the test's thread, then compare the order of
 * statuses and boxes, the requests the server saw and the files left in the data directory.
 * PageProgress is tested alone with large counts. The last two tests cover StartDownloadThread:
 * the order in which a finished thread lets go of its objects, and the error when no thread can be
 * made.
 */
#include "tools/order-download/download_task.h"

#include <pthread.h>

#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <vector>

#include "gtest/gtest.h"
#include "tools/order-download/download_files.h"
#include "tools/order-download/download_form.h"
#include "tools/order-download/testing/bank_server_test.h"

namespace halvet {
namespace {

// The dialog as a test sees it: statuses and boxes kept in order, boxes
// answered by answer.
class RecordingUi : public TaskUi {
 public:
  void SetStatus(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mu_);
    events.push_back("status " + text);
  }
  BoxAnswer ShowBox(const Box& box) override {
    std::lock_guard<std::mutex> lock(mu_);
    boxes.push_back(box);
    events.push_back("box " + box.text);
    // Called with mu_ held, so answer must not call back into this object. Without an answer each
    // box is dismissed.
    return answer ? answer(box) : DismissAnswer(box.buttons);
  }
  void Finished() override {
    std::lock_guard<std::mutex> lock(mu_);
    events.push_back("finished");
  }

  std::function<BoxAnswer(const Box&)> answer;
  std::vector<std::string> events;
  std::vector<Box> boxes;

 private:
  std::mutex mu_;
};

class DownloadTaskTest : public BankServerTest {
 protected:
  std::unique_ptr<CDownloadTask> Task(int kind, bool keepSerial = false) {
    auto task = std::make_unique<CDownloadTask>(kind, keepSerial);
    task->m_strDir = dataDir_;
    // The task keeps a raw pointer; ui_ belongs to the fixture and so outlives the tasks, which
    // are locals of the tests.
    task->SetUi(&ui_);
    return task;
  }
  size_t FilesInData() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dataDir_),
                                             std::filesystem::directory_iterator()));
  }

  RecordingUi ui_;
};

TEST_F(DownloadTaskTest, SettledPagesDownloadIntoBothFiles) {
  LogOn();
  // At 400 records a page this takes three requests, for 400, 400 and 100 records. Each status
  // precedes its request, so the last one shows 800, not 900.
  AddSettledOrders(*server_, 900);
  auto task = Task(kSettledByTradeDate);
  task->SetBeginDate("20240301");
  task->SetEndDate("20240331");
  EXPECT_TRUE(task->Run()) << task->m_strError;

  const std::vector<std::string> events = {
      "status 已经下载：0", "status 已经下载：400", "status 已经下载：800",
      "box 下载成功！\n数据文件保存在：" + dataDir_, "finished"};
  EXPECT_EQ(ui_.events, events);
  EXPECT_EQ(ui_.boxes[0].caption, "QEL-商户订单下载工具");
  EXPECT_EQ(ui_.boxes[0].icon, BoxIcon::kNone);
  for (const auto& request : server_->Requests("DirectQuerySettledOrderByPage")) {
    EXPECT_NE(request.body.find("&BeginDate=20240301&EndDate=20240331&type=0&Version=1&Count=400&"),
              std::string::npos)
        << request.body;
  }
  // The two flags stand for settlement date and keep serial, both off here.
  const ExpectedFiles expected = ExpectedSettled(*server_, false, false, "20240301", "20240331");
  EXPECT_EQ(ReadFile(dataDir_ + "/已结帐交易按交易日20240301_20240331.txt"), expected.data);
  // The literals are split around the dates because a \x escape takes in every hex digit that
  // follows: joined, "\xda" and "2024" would be read as one number.
  EXPECT_EQ(ReadFile(dataDir_ + "/已结帐交易按交易日汇总20240301_20240331.txt"),
            "\xd6\xa7\xb8\xb6\xc8\xd5\xc6\xda\xd4\xda"
            "20240301 - 20240331"
            "\xb5\xc4\xbd\xe1\xd5\xca\xb6\xa8\xb5\xa5\xcd\xb3\xbc\xc6\r\n\r\n" +
                expected.summary);
}

TEST_F(DownloadTaskTest, RetryRepeatsTheRequestAndCancelEndsIt) {
  LogOn();
  AddSettledOrders(*server_, 10);
  // One failure for the first request and one for its retry.
  for (int i = 0; i < 2; ++i) server_->Script("DirectQuerySettledOrderByPage", {"", 500});
  int retries = 1;
  ui_.answer = [&](const Box& box) {
    if (box.buttons != BoxButtons::kRetryCancel) return BoxAnswer::kOk;
    // The first box finds retries at 1 and answers Retry; the second finds 0 and answers Cancel.
    return retries-- > 0 ? BoxAnswer::kRetry : BoxAnswer::kCancel;
  };
  auto task = Task(kSettledBySettleDate, true);
  task->SetSettleDate("20240302");
  EXPECT_FALSE(task->Run());

  const std::string message = "Can't get settled orders: Request Failured with code: 500";
  // A failed page is not counted, so the status stays at 0 on the second try. The last box is the
  // one from Run, with the bare message.
  const std::vector<std::string> events = {"status 已经下载：0", "box 下载定单出错：" + message,
                                           "status 已经下载：0", "box 下载定单出错：" + message,
                                           "box " + message,     "finished"};
  EXPECT_EQ(ui_.events, events);
  EXPECT_EQ(ui_.boxes[0].caption, ApplicationTitle());
  EXPECT_EQ(ui_.boxes[0].buttons, BoxButtons::kRetryCancel);
  EXPECT_EQ(ui_.boxes[0].icon, BoxIcon::kNone);
  EXPECT_EQ(ui_.boxes[2].caption, "QEL-商户订单下载工具");
  EXPECT_EQ(ui_.boxes[2].icon, BoxIcon::kStop);
  const auto requests = server_->Requests("DirectQuerySettledOrderByPage");
  ASSERT_EQ(requests.size(), 2u);
  // Equal bodies show that the retry asks for the same page and does not skip ahead.
  EXPECT_EQ(requests[0].body, requests[1].body);
  // Only the settlement date goes, as both ends of the range.
  EXPECT_NE(requests[0].body.find("&BeginDate=20240302&EndDate=20240302&type=3&"),
            std::string::npos);
  EXPECT_EQ(FilesInData(), 0u);
}

TEST_F(DownloadTaskTest, EmptyResultsCreateNoFile) {
  LogOn();
  struct Case {
    int kind;
    const char* message;
  } const cases[] = {
      {kSettledByTradeDate, "无结帐订单数据!"},
      {kSettledBySettleDate, "无结帐订单数据!"},
      {kUnsettled, "无未结帐订单数据!"},
      {kRefunds, "无退款记录!"},
  };
  for (const Case& c : cases) {
    // All four tasks record into the same ui_, so the events of the previous case must go first.
    ui_.events.clear();
    auto task = Task(c.kind);
    EXPECT_FALSE(task->Run());
    // Guards the index below: size() - 2 would wrap around with fewer than two events.
    ASSERT_GE(ui_.events.size(), 2u);
    // Looks at the end only, since the paged kinds may put a status before the box.
    EXPECT_EQ(ui_.events[ui_.events.size() - 2], std::string("box ") + c.message);
    EXPECT_EQ(ui_.events.back(), "finished");
  }
  EXPECT_EQ(FilesInData(), 0u);
}

TEST_F(DownloadTaskTest, LibraryFailureIsShown) {
  // Nobody logged on.
  auto task = Task(kUnsettled);
  EXPECT_FALSE(task->Run());
  EXPECT_EQ(task->m_strError, "You have not loged in");
  const std::vector<std::string> events = {"box You have not loged in", "finished"};
  EXPECT_EQ(ui_.events, events);
}

TEST_F(DownloadTaskTest, RefundFilesThatCannotBeOpenedAreReported) {
  LogOn();
  // Records must exist, or the run would end with the no-data message before it opens a file.
  AddRefunds(*server_, 3);
  auto task = Task(kRefunds);
  task->m_strDir = dataDir_ + "/missing";
  task->SetBeginDate("20240301");
  task->SetEndDate("20240331");
  EXPECT_FALSE(task->Run());
  // The data file is named because it is opened before the summary.
  EXPECT_EQ(task->m_strError,
            dataDir_ + "/missing/退款记录20240301_20240331.txt: No such file or directory");
  EXPECT_EQ(ui_.boxes.back().icon, BoxIcon::kStop);
}

TEST_F(DownloadTaskTest, SummaryThatCannotBeOpenedLeavesAnEmptyDataFile) {
  LogOn();
  AddUnsettledOrders(*server_, 2);
  const std::string today = GetTodayString();
  // A directory in the summary file's place.
  std::filesystem::create_directory(dataDir_ + "/未结帐定单汇总" + today + ".txt");
  auto task = Task(kUnsettled);
  EXPECT_FALSE(task->Run());
  EXPECT_EQ(task->m_strError, dataDir_ + "/未结帐定单汇总" + today + ".txt: Is a directory");
  // It had been opened before the summary failed, and nothing was written to it.
  EXPECT_EQ(ReadFile(dataDir_ + "/未结帐定单" + today + ".txt"), "");
}

TEST_F(DownloadTaskTest, UnknownKind) {
  // No case in Run matches 7, so the task ends before any library call and needs no logon.
  auto task = Task(7);
  EXPECT_FALSE(task->Run());
  const std::vector<std::string> events = {"box 无效下载类型", "finished"};
  EXPECT_EQ(ui_.events, events);
}

TEST_F(DownloadTaskTest, StoppedDownloadShowsNoBox) {
  LogOn();
  AddSettledOrders(*server_, 10);
  server_->Script("DirectQuerySettledOrderByPage", {"", 500});
  auto task = Task(kSettledByTradeDate);
  task->SetBeginDate("20240301");
  task->SetEndDate("20240331");
  // Set before Run, yet one request still goes out, because the loop looks at the stop only after
  // a call. The scripted failure would normally bring up the retry box; ShowBox now dismisses it
  // without reaching the UI.
  task->RequestStop();
  EXPECT_FALSE(task->Run());
  const std::vector<std::string> events = {"status 已经下载：0", "finished"};
  EXPECT_EQ(ui_.events, events);
  EXPECT_EQ(server_->Requests("DirectQuerySettledOrderByPage").size(), 1u);
}

TEST(PageProgressTest, CountsPastTheRangeOfAnInt) {
  const struct {
    std::int64_t start;
    int pages;
    const char* text;
  } cases[] = {
      {0, 0, "已经下载：0"},
      {0, 2, "已经下载：800"},
      // The last count an int holds, then the pages after it.
      {2147483600, 0, "已经下载：2147483600"},
      {2147483600, 1, "已经下载：2147484000"},
      {2147483600, 3, "已经下载：2147484800"},
  };
  for (const auto& c : cases) {
    // Each page adds 400, so 2147483600 and three pages make 2147484800, past the int limit of
    // 2147483647. Starting near the limit saves over five million calls to reach it.
    PageProgress progress(c.start);
    for (int i = 0; i < c.pages; ++i) progress.PageReceived();
    EXPECT_EQ(progress.Text(), c.text) << c.start << " + " << c.pages;
  }
}

// The thread lets go of the task and its UI before it sets the end: each
// notes, as its last reference goes, whether the end was set by then. The
// task's box waits until the test has given its own references up, so that
// the thread's are the last.
TEST(StartDownloadThreadTest, ThreadRunsTheTaskThenLetsGoOfItBeforeItsEnd) {
  auto end = std::make_shared<WorkerEnd>();
  struct LetGo {
    bool taskBeforeEnd = false;
    bool uiBeforeEnd = false;
    std::vector<std::string> events;
  } letGo;
  // The deleter runs when the last reference goes. WaitFor with zero returns at once and tells
  // whether the end is already set, so its negation means "let go before the end". Kind 9 matches
  // no case, which brings the task straight to its box without a server.
  std::shared_ptr<CDownloadTask> task(new CDownloadTask(9, false), [&letGo, end](CDownloadTask* t) {
    letGo.taskBeforeEnd = !end->WaitFor(std::chrono::milliseconds(0));
    delete t;
  });
  std::shared_ptr<RecordingUi> ui(new RecordingUi, [&letGo, end](RecordingUi* u) {
    letGo.uiBeforeEnd = !end->WaitFor(std::chrono::milliseconds(0));
    // Copied out here because the object is gone before the test can look at its events.
    letGo.events = u->events;
    delete u;
  });
  std::promise<void> givenUp;
  // A shared future, since std::function needs a callable it can copy and a plain future can only
  // be moved.
  ui->answer = [given = givenUp.get_future().share()](const Box& box) {
    given.wait();
    return DismissAnswer(box.buttons);
  };
  // Weak references let the test see both objects go without keeping them alive.
  const std::weak_ptr<CDownloadTask> taskLeft = task;
  const std::weak_ptr<RecordingUi> uiLeft = ui;
  std::thread thread;
  std::string error;
  ASSERT_TRUE(StartDownloadThread(std::move(task), std::move(ui), end, &thread, &error)) << error;
  // By now the moved-in references are gone and only the thread's remain, so the box may be
  // answered.
  givenUp.set_value();
  // Waits for the end and not for the join, so that the two checks below show the objects were
  // already released when the end was set.
  ASSERT_TRUE(end->WaitFor(std::chrono::seconds(20)));
  EXPECT_TRUE(taskLeft.expired());
  EXPECT_TRUE(uiLeft.expired());
  // The join must come before letGo is read, as the deleters write it on the worker thread without
  // a lock.
  thread.join();
  EXPECT_TRUE(letGo.taskBeforeEnd);
  EXPECT_TRUE(letGo.uiBeforeEnd);
  const std::vector<std::string> events = {"box 无效下载类型", "finished"};
  EXPECT_EQ(letGo.events, events);
}

TEST(StartDownloadThreadTest, ThreadThatCannotStartSaysWhy) {
  // A default stack no machine can give makes every new thread fail.
  pthread_attr_t old, huge;
  // The default attributes hold for the whole process, so the old ones are kept to be put back.
  ASSERT_EQ(pthread_getattr_default_np(&old), 0);
  ASSERT_EQ(pthread_attr_init(&huge), 0);
  // 1 << 46 bytes is 64 TiB.
  ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t{1} << 46), 0);
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  auto task = std::make_shared<CDownloadTask>(kUnsettled, false);
  std::thread thread;
  std::string error;
  const bool started = StartDownloadThread(task, std::make_shared<RecordingUi>(),
                                           std::make_shared<WorkerEnd>(), &thread, &error);
  // Put back before anything is checked, so that a failed expectation cannot leave later threads
  // with the huge stack.
  ASSERT_EQ(pthread_setattr_default_np(&old), 0);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&old);
  // Had a thread started after all, destroying it unjoined would terminate the whole test program.
  if (started) thread.join();
  EXPECT_FALSE(started);
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // system's own reason open.
  EXPECT_EQ(error.rfind("CreateThread fail: ", 0), 0u) << error;
  EXPECT_FALSE(thread.joinable());
}

}  // namespace
}  // namespace halvet
