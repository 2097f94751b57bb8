// The logon's thread held inside its library call by a bank that takes the
// connection and never answers, until the test closes it: when its result
// comes, and what it lets go of before its end.
#include "logon_thread.h"

#include <QCoreApplication>
#include <QObject>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "gtest/gtest.h"
#include "sandbox/testing/connection_catcher.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/loopback.h"
#include "tools/common/testing/dialog_testing.h"

namespace halvet {
namespace {

using tools::testing::WaitFor;

class LogonThreadTest : public ::testing::Test {
 protected:
  LogonThreadTest()
      : host_(sandbox::FreeLoopbackHost({443})),
        silent_(host_, 443, sandbox::ConnectionCatcher::Peers::kHeld),
        server_("HALVET_SERVER", host_.c_str()) {}

  // A logon that passes the checks and goes to the bank.
  static void FillIn(LoginForm* form) {
    form->m_strBranchNo = "0755";
    form->m_strMerchantNo = "000054";
    form->m_strPassword = "888888";
  }

  // Waits until the logon's thread is inside its call, the bank connected.
  bool LogonWaits() {
    return WaitFor([this] { return silent_.Connections() > 0; });
  }

  const std::string host_;
  sandbox::ConnectionCatcher silent_;
  sandbox::EnvironmentSetting server_;
  QObject context_;
};

// Nothing reaches context while the call is in flight; once it has
// returned, done finds the form holding the call's failure.
TEST_F(LogonThreadTest, ResultIsPostedOnlyOnceTheLogonCallHasReturned) {
  auto form = std::make_shared<LoginForm>();
  FillIn(form.get());
  bool done = false;
  std::string seen;  // the form's error when done ran
  LogonThread logon;
  std::string error;
  ASSERT_TRUE(logon.Start(
      form, &context_,
      [&] {
        done = true;
        seen = form->m_strError;
      },
      &error))
      << error;
  ASSERT_TRUE(LogonWaits());
  // What the thread has posted so far runs now.
  QCoreApplication::sendPostedEvents(&context_);
  EXPECT_FALSE(done) << "the result came while the logon call was in flight";
  silent_.CloseAll();
  ASSERT_TRUE(WaitFor([&] { return done; }, 60000));
  EXPECT_FALSE(seen.empty());
  EXPECT_EQ(logon.End(kWorkerWait), nullptr);
}

// Left by End, the logon posts nothing when its call returns. The thread
// holds the last reference to the form, whose deleter notes whether the
// thread's end was set by then.
TEST_F(LogonThreadTest, LeftLogonPostsNothingAndLetsGoOfTheFormBeforeItsEnd) {
  struct LetGo {
    std::mutex mu;
    std::shared_ptr<WorkerEnd> end;  // once the test has left the thread
    bool beforeEnd = false;
  };
  const auto letGo = std::make_shared<LetGo>();
  std::shared_ptr<LoginForm> form(new LoginForm, [letGo](LoginForm* f) {
    {
      std::lock_guard<std::mutex> lock(letGo->mu);
      letGo->beforeEnd =
          letGo->end != nullptr && !letGo->end->WaitFor(std::chrono::milliseconds(0));
    }
    delete f;
  });
  FillIn(form.get());
  bool done = false;
  LogonThread logon;
  std::string error;
  ASSERT_TRUE(logon.Start(
      std::move(form), &context_, [&done] { done = true; }, &error))
      << error;
  ASSERT_TRUE(LogonWaits());
  const std::shared_ptr<WorkerEnd> end = logon.End(std::chrono::milliseconds(0));
  ASSERT_NE(end, nullptr);
  {
    std::lock_guard<std::mutex> lock(letGo->mu);
    letGo->end = end;
  }
  silent_.CloseAll();
  ASSERT_TRUE(end->WaitFor(std::chrono::seconds(60)));
  QCoreApplication::sendPostedEvents(&context_);
  EXPECT_FALSE(done);
  std::lock_guard<std::mutex> lock(letGo->mu);
  EXPECT_TRUE(letGo->beforeEnd);
}

}  // namespace
}  // namespace halvet
