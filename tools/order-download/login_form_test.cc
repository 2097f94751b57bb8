/*
 * Tests the form alone, for its checks, its default user number and the choice of server, and then
 * against the sandbox's bank server, for what a logon sends and how a failed one is repeated. The
 * server tests read the requests recorded by the fixture's server_ to see what reached the bank.
 */
#include "tools/order-download/login_form.h"

#include "gtest/gtest.h"
#include "melvane.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/server_fixture.h"
#include "tools/order-download/testing/bank_server_test.h"

namespace halvet {
namespace {

// Where several fields are bad, the row expects the message of the earliest check: with all four
// empty, only the branch number is asked for. The last two rows show that a password may have one
// to six digits.
TEST(LoginFormTest, ChecksRunInTableOrder) {
  struct Case {
    const char* branch;
    const char* merchant;
    const char* user;
    const char* password;
    const char* message;  // nullptr: valid
  } const cases[] = {
      {"", "", "", "", "请输入分行号!"},
      {"123", "123456", "9999", "1", "无效分行号,请重新登录!"},
      {"12345", "123456", "9999", "1", "无效分行号,请重新登录!"},
      {"07a5", "123456", "9999", "1", "无效分行号,请重新登录!"},
      {"0755", "", "9999", "1", "请输入商户号!"},
      // The merchant number is refused before the empty password is looked at.
      {"0755", "12345", "9999", "", "无效商户号,请重新登录!"},
      {"0755", "1234567", "9999", "1", "无效商户号,请重新登录!"},
      {"0755", "123456", "", "", "无效用户号,请重新登录!"},
      {"0755", "123456", "999", "", "无效用户号,请重新登录!"},
      {"0755", "123456", "99x9", "", "无效用户号,请重新登录!"},
      {"0755", "123456", "9999", "", "请输入密码!"},
      {"0755", "123456", "9999", "1234567", "无效密码,请重新登录!"},
      {"0755", "123456", "9999", "12a", "无效密码,请重新登录!"},
      {"0755", "123456", "9999", "1", nullptr},
      {"0755", "123456", "9999", "123456", nullptr},
  };
  for (const Case& c : cases) {
    LoginForm form;
    form.m_strBranchNo = c.branch;
    form.m_strMerchantNo = c.merchant;
    form.m_strUserNo = c.user;
    form.m_strPassword = c.password;
    SCOPED_TRACE(std::string(c.branch) + "/" + c.merchant + "/" + c.user + "/" + c.password);
    // A row without a message must pass, and its m_strError is not looked at.
    EXPECT_EQ(form.ValidateInput(), c.message == nullptr);
    if (c.message != nullptr) {
      EXPECT_EQ(form.m_strError, c.message);
    }
  }
}

// The server tests below set no user number and rely on this default.
TEST(LoginFormTest, UserNumberStartsAsNines) { EXPECT_EQ(LoginForm().m_strUserNo, "9999"); }

// A variable set to the empty text counts as not set, so the first two rows both expect the
// built-in host.
TEST(LoginFormTest, ServerHostComesFromTheEnvironmentFirst) {
  struct Case {
    const char* setting;  // nullptr: not set
    const char* host;     // nullptr: the built-in host
  } const cases[] = {
      {nullptr, nullptr},
      {"", nullptr},
      {"127.9.9.9", "127.9.9.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "(unset)" : c.setting);
    sandbox::EnvironmentSetting setting("HALVET_SERVER", c.setting);
    EXPECT_EQ(ServerHost(), c.host == nullptr ? kBuiltInServerHost : c.host);
  }
}

using LoginFormServerTest = BankServerTest;

TEST_F(LoginFormServerTest, LogsOnOnceWithMerchantAndUserNumber) {
  LoginForm form;
  form.m_strBranchNo = "0755";
  form.m_strMerchantNo = "000054";
  form.m_strPassword = "888888";
  ASSERT_TRUE(form.DoLogin()) << form.m_strError;
  EXPECT_TRUE(form.m_bLoggedIn);
  const auto logons = server_->Requests("DirectLogonC");
  ASSERT_EQ(logons.size(), 1u);
  // CoNo is the merchant number followed by the user number: 000054 and the default 9999 give
  // 0000549999.
  EXPECT_NE(logons[0].body.find("BranchID=0755&CoNo=0000549999&Pwd=888888&"), std::string::npos);
  // Logged on: a second press logs on no more.
  EXPECT_TRUE(form.DoLogin());
  // DoLogin returns early on m_bLoggedIn, so the count stays at one after the second call.
  EXPECT_EQ(server_->Requests("DirectEnter").size(), 1u);
}

// A refusal leaves the same form usable: m_bLoggedIn stays false, so the next DoLogin goes through
// the checks and both library calls again with the new password.
TEST_F(LoginFormServerTest, RefusedLogonGivesTheLibrarysMessage) {
  LoginForm form;
  form.m_strBranchNo = "0755";
  form.m_strMerchantNo = "000054";
  form.m_strPassword = "111111";
  EXPECT_FALSE(form.DoLogin());
  EXPECT_FALSE(form.m_bLoggedIn);
  // Compared as UTF-8, so this also covers the conversion from GBK in LibraryMessage.
  EXPECT_EQ(form.m_strError, "Login failed: 商户号或密码错误");
  // Corrected, the next press logs on.
  form.m_strPassword = "888888";
  EXPECT_TRUE(form.DoLogin()) << form.m_strError;
}

TEST_F(LoginFormServerTest, ProxyRowIsHostAndPortAndCanBeCleared) {
  LoginForm form;
  form.m_strBranchNo = "0755";
  form.m_strMerchantNo = "000054";
  form.m_strPassword = "888888";
  // A proxy that nobody runs: the logon fails on the way there.
  form.m_strProxy = "127.0.0.1";
  form.m_strProxyPort = std::to_string(sandbox::ClosedPort());
  EXPECT_FALSE(form.DoLogin());
  // Searching backwards from position 0 can match only at the start, which leaves the rest of the
  // message open.
  EXPECT_EQ(form.m_strError.rfind("Communication failed: ", 0), 0u) << form.m_strError;
  // The failed try did not go round the proxy to the server.
  EXPECT_TRUE(server_->Requests().empty());
  // The row emptied, the next press goes straight to the bank.
  form.m_strProxy.clear();
  form.m_strProxyPort.clear();
  // The failed try set m_bProxySet, so this one passes SetOptions an empty text rather than null.
  EXPECT_TRUE(form.DoLogin()) << form.m_strError;
}

}  // namespace
}  // namespace halvet
