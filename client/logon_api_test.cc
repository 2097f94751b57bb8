// Logon and logoff through the shared library's exports, against the
// stand-in payment server over real TLS.
#include <string>

#include "gtest/gtest.h"
#include "melvane.h"
#include "sandbox/testing/server_fixture.h"

namespace {

using sandbox::kMerchant;

class LogonApiTest : public sandbox::PaymentServerTest {
 protected:
  void SetUp() override {
    PaymentServerTest::SetUp();
    // An empty proxy, since a null one would keep whatever proxy an earlier
    // test of the process set.
    ASSERT_EQ(SetOptions("127.0.0.1", PortText().c_str(), ""), 0);
  }
  // A test that stopped half-way leaves no logon behind for the next.
  void TearDown() override {
    const int status = Logout();
    EXPECT_TRUE(status == 0 || status == 3) << "cannot log off: " << GetLastErr(status);
    PaymentServerTest::TearDown();
  }
};

TEST_F(LogonApiTest, LogOnAndOff) {
  EXPECT_EQ(Logout(), 3);
  ASSERT_EQ(LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), kMerchant.pwd.c_str()), 0)
      << GetLastErr(4);
  EXPECT_STREQ(GetLastErr(0), "Success");
  EXPECT_EQ(LoginC("0755", "x", "y"), 2);
  EXPECT_STREQ(GetLastErr(2), "You have already loged in");
  EXPECT_EQ(Logout(), 0);
  EXPECT_EQ(Login(kMerchant.coNo.c_str(), kMerchant.pwd.c_str()), 0) << GetLastErr(4);
  EXPECT_EQ(Logout(), 0);
  EXPECT_EQ(server_->Requests().size(), 6u);
}

TEST_F(LogonApiTest, RefusedLogonShowsTheServersMessage) {
  EXPECT_EQ(LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), "wrong"), 4);
  // "商户号或密码错误"
  EXPECT_STREQ(GetLastErr(4),
               "Login failed: \xc9\xcc\xbb\xa7\xba\xc5\xbb\xf2\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3");
  EXPECT_EQ(Logout(), 3);
}

TEST_F(LogonApiTest, UntrustedServerFailsTheFirstStep) {
  auto expired = StartServer("127.0.0.1", true);
  expired->AddMerchant(kMerchant);
  ASSERT_EQ(SetOptions("127.0.0.1", std::to_string(expired->port()).c_str(), nullptr), 0);
  EXPECT_EQ(LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), kMerchant.pwd.c_str()), 1);
  EXPECT_NE(std::string(GetLastErr(1)).find("Communication failed: "), std::string::npos);
  EXPECT_TRUE(expired->Requests().empty());
}

TEST_F(LogonApiTest, NullTextsGiveStatus6) {
  EXPECT_EQ(LoginC(nullptr, "a", "b"), 6);
  EXPECT_EQ(Login("a", nullptr), 6);
  EXPECT_TRUE(server_->Requests().empty());
}

}  // namespace
