// Refunds against the stand-in payment server, which checks VCode with the
// merchant's refund key.
#include <algorithm>
#include <string>
#include <vector>

#include "agent.h"
#include "gtest/gtest.h"
#include "sandbox/testing/server_fixture.h"
#include "sandbox/testing/test_keys.h"
#include "status.h"
#include "testing/agent_state.h"

namespace melvane {
namespace {

using sandbox::kMerchant;
using sandbox::ScriptedAnswer;

// SetUp stores its settled order under this date and bill number, and every refund here names the
// same pair, so the two constants must go on serving both places.
constexpr char kDate[] = "20240305";
constexpr char kBillNo[] = "0305000017";
// "退货" in GBK.
constexpr char kChineseDesc[] = "\xcd\xcb\xbb\xf5";
// "校验码错误": the stand-in server's refusal of a wrong VCode.
constexpr char kBadVCode[] = "\xd0\xa3\xd1\xe9\xc2\xeb\xb4\xed\xce\xf3";

// The value of name in a body of key=value pairs joined by "&".
std::string FieldOf(const std::string& body, const std::string& name) {
  // The last pair has no "&" after it, so find gives npos and min cuts it to the body's length; at
  // then becomes size + 1 and the loop ends. For "b" in "a=1&b=2", at goes 0, 4 and "2" is
  // returned. Comparing with the "=" included keeps a longer name with the same beginning from
  // matching. An absent field and an empty one both give "".
  size_t at = 0;
  while (at <= body.size()) {
    const size_t end = std::min(body.find('&', at), body.size());
    const std::string pair = body.substr(at, end - at);
    if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return "";
}

class RefundOrderTest : public sandbox::PaymentServerTest {
 protected:
  void SetUp() override {
    PaymentServerTest::SetUp();
    server_->AddSettled({kMerchant.coNo, kDate, "20240306", "1280.00", kBillNo, "0", "02", "7.68",
                         kDate, "101522", "", "9224011100170305"});
    ASSERT_EQ(agent.SetOptions("127.0.0.1", PortText().c_str(), nullptr), kSuccess);
  }
  // The logon's own requests are cleared at the end, so that index 0 in a test is the first
  // request the refund caused.
  void LogOn() {
    ASSERT_EQ(
        agent.LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), kMerchant.pwd.c_str()),
        kSuccess)
        << State(agent).lastError;
    server_->ClearRequests();
  }
  // The default key is the one the server checks VCode with; a test passes another only to provoke
  // a refusal.
  int Refund(const char* amount, const char* desc, const std::string& key = kMerchant.refundKey) {
    return agent.RefundOrder(kDate, kBillNo, amount, desc, key.c_str());
  }
  // The body the agent must send now, its VCode computed here with OpenSSL.
  std::string ExpectedBody(const std::string& amount, const std::string& desc,
                           const std::string& key = kMerchant.refundKey) {
    // The digest starts with SerialNo and puts the key before ClientNo, while the body sends
    // ClientNo first and the key not at all. The numbers are read from the agent at the time of
    // the call: call this before a renewal for the old body, after it for the new one.
    const std::string vcode = sandbox::Sha1Hex(State(agent).SerialNo + key + State(agent).ClientNo +
                                               State(agent).BranchID + State(agent).CoNo + kDate +
                                               kBillNo + amount + desc);
    return "ClientNo=" + State(agent).ClientNo + "&SerialNo=" + State(agent).SerialNo +
           "&Date=" + kDate + "&BillNo=" + kBillNo + "&Amount=" + amount + "&Desc=" + desc +
           "&VCode=" + vcode;
  }

  CAgent agent;
};

TEST_F(RefundOrderTest, VCodeDigestsTheNumbersKeyMerchantAndRefundInOrder) {
  LogOn();
  ASSERT_EQ(Refund("100.00", "damaged"), kSuccess) << State(agent).lastError;
  const auto r = server_->Requests("DirectRefund");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].body, ExpectedBody("100.00", "damaged"));
  // Comparing bodies would not say why the key matters; this states outright that it never travels
  // in the request.
  EXPECT_EQ(r[0].body.find(kMerchant.refundKey), std::string::npos);
  ASSERT_EQ(server_->Refunds().size(), 1u);
  EXPECT_EQ(server_->Refunds()[0].refundAmount, "100.00");
}

// The description goes into the digest and the body as the same raw GBK bytes, without URL
// escaping. Escaping it on one side only would make the server's digest differ from the agent's.
TEST_F(RefundOrderTest, ChineseDescriptionIsHashedAndSentByteForByte) {
  LogOn();
  ASSERT_EQ(Refund("1.00", kChineseDesc), kSuccess) << State(agent).lastError;
  const auto r = server_->Requests("DirectRefund");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].body, ExpectedBody("1.00", kChineseDesc));
  ASSERT_EQ(server_->Refunds().size(), 1u);
  EXPECT_EQ(server_->Refunds()[0].refundDesc, kChineseDesc);
}

TEST_F(RefundOrderTest, WrongKeyIsRefusedByTheServer) {
  LogOn();
  EXPECT_EQ(Refund("1.00", "x", "not the key"), kCannotRefund);
  EXPECT_EQ(State(agent).lastError, kBadVCode);
  // The body is still the expected one for the key given, so the refusal comes from the key and
  // not from a malformed request.
  EXPECT_EQ(server_->Requests("DirectRefund")[0].body, ExpectedBody("1.00", "x", "not the key"));
  EXPECT_TRUE(server_->Refunds().empty());
}

TEST_F(RefundOrderTest, ExpiredLogonGivesANewVCodeWithTheNewNumbers) {
  LogOn();
  // Taken before the refund, because the renewal replaces the numbers that ExpectedBody reads.
  const std::string oldBody = ExpectedBody("2.00", kChineseDesc);
  const std::string oldSerial = State(agent).SerialNo;
  server_->ExpireSessions();
  ASSERT_EQ(Refund("2.00", kChineseDesc), kSuccess) << State(agent).lastError;
  EXPECT_NE(State(agent).SerialNo, oldSerial);
  EXPECT_EQ(State(agent).loggedIn, 1);
  const auto r = server_->Requests();
  // The refund with the old numbers, the two steps of the automatic logon, and the refund again
  // with a fresh VCode. Only the repeat is recorded as a refund.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].command, "DirectRefund");
  EXPECT_EQ(r[0].body, oldBody);
  EXPECT_EQ(r[1].command, "DirectEnter");
  EXPECT_EQ(r[2].command, "DirectLogonC");
  EXPECT_EQ(r[3].command, "DirectRefund");
  EXPECT_EQ(r[3].body, ExpectedBody("2.00", kChineseDesc));
  EXPECT_EQ(server_->Refunds().size(), 1u);
}

TEST_F(RefundOrderTest, PostsWhileLoggedOff) {
  LogOn();
  ASSERT_EQ(agent.Logout(), kSuccess);
  server_->ClearRequests();
  // Logged off, the numbers are empty; the server declares the logon
  // expired and the automatic logon, without credentials, is refused.
  EXPECT_EQ(Refund("1.00", "x"), kLoginFailed);
  const auto r = server_->Requests();
  ASSERT_GE(r.size(), 1u);
  EXPECT_EQ(r[0].command, "DirectRefund");
  // rfind with position 0 can match only at the start, so this is a prefix test: both numbers are
  // sent empty.
  EXPECT_EQ(r[0].body.rfind("ClientNo=&SerialNo=&Date=", 0), 0u) << r[0].body;
  // "商户号或密码错误": what the refused logon left.
  EXPECT_EQ(State(agent).lastError,
            "\xc9\xcc\xbb\xa7\xba\xc5\xbb\xf2\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3");
  EXPECT_EQ(State(agent).loggedIn, 0);
}

// RefundOrder does not empty lastError, unlike the other order commands, so a text left by an
// earlier call survives a successful refund and GetLastErr still appends it to the status text.
TEST_F(RefundOrderTest, SuccessKeepsAnEarlierDetail) {
  LogOn();
  State(agent).lastError = "While QuerySettledOrder";
  ASSERT_EQ(Refund("1.00", "x"), kSuccess);
  EXPECT_STREQ(agent.GetLastErr(kSuccess), "Success: While QuerySettledOrder");
}

struct FailureCase {
  const char* name;
  ScriptedAnswer answer;
  int status;
  std::string detail;  // empty: any transport text
};

TEST_F(RefundOrderTest, AnswersOtherThanYes) {
  LogOn();
  const std::vector<FailureCase> cases = {
      {"refusal",
       {"N\xbd\xf0\xb6\xee\xce\xde\xd0\xa7\n", 200, {}, false},
       kCannotRefund,
       "\xbd\xf0\xb6\xee\xce\xde\xd0\xa7"},
      {"unknown flag", {"X\n", 200, {}, false}, kCannotRefund, "Can't recognize the returned flag"},
      {"empty", {"", 200, {}, false}, kCannotRefund, "Can't recognize the returned flag"},
      {"status 500", {"Y\n", 500, {}, false}, kCannotRefund, "Request Failured with code: 500"},
      {"dropped connection", {"Y\n", 200, {}, true}, kCannotRefund, ""},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_->Script("DirectRefund", c.answer);
    // Needed since RefundOrder leaves the old detail in place: without it the dropped connection,
    // which only asks for some text, would pass on the text of the status 500 case before it.
    State(agent).lastError.clear();
    EXPECT_EQ(Refund("1.00", "x"), c.status);
    if (c.detail.empty()) {
      EXPECT_FALSE(State(agent).lastError.empty());
    } else {
      EXPECT_EQ(State(agent).lastError, c.detail);
    }
    // Only an "R" answer logs the agent off; a refusal, an unreadable answer or a transport
    // failure leaves the logon standing.
    EXPECT_EQ(State(agent).loggedIn, 1);
  }
  EXPECT_TRUE(server_->Refunds().empty());
}

// RefundOrder passes no text of its own for a failed renewal, so the logon's message stays:
// "Nbusy\n" loses its flag and last character and leaves "busy". The refund is not sent a second
// time.
TEST_F(RefundOrderTest, FailedAutomaticLogonGives4WithTheLogonsDetail) {
  LogOn();
  server_->Script("DirectRefund", {"R\n", 200, {}, false});
  server_->Script("DirectEnter", {"Nbusy\n", 200, {}, false});
  EXPECT_EQ(Refund("1.00", "x"), kLoginFailed);
  EXPECT_EQ(State(agent).lastError, "busy");
  EXPECT_EQ(State(agent).loggedIn, 0);
  EXPECT_EQ(server_->Requests("DirectRefund").size(), 1u);
}

TEST_F(RefundOrderTest, AutomaticLogonsAreBoundedWithinOneCall) {
  LogOn();
  // One "R" more than the logons allowed: the first attempt and the repeat after each logon are
  // all answered "R", and the last one finds the allowance used up.
  for (int i = 0; i <= kMaxAutoLogons; ++i) {
    server_->Script("DirectRefund", {"R\n", 200, {}, false});
  }
  EXPECT_EQ(Refund("1.00", "x"), kLoginFailed);
  EXPECT_EQ(State(agent).loggedIn, 0);
  EXPECT_EQ(server_->Requests("DirectRefund").size(), static_cast<size_t>(kMaxAutoLogons + 1));
  EXPECT_EQ(server_->Requests("DirectLogonC").size(), static_cast<size_t>(kMaxAutoLogons));
  // Every repeat carried a code computed with the numbers it was sent with.
  for (const auto& r : server_->Requests("DirectRefund")) {
    // The numbers come from each recorded body, as the agent itself keeps only those of the latest
    // logon.
    const std::string clientNo = FieldOf(r.body, "ClientNo");
    const std::string serialNo = FieldOf(r.body, "SerialNo");
    EXPECT_EQ(FieldOf(r.body, "VCode"),
              sandbox::Sha1Hex(serialNo + kMerchant.refundKey + clientNo + kMerchant.branchId +
                               kMerchant.coNo + kDate + kBillNo + "1.00" + "x"));
  }
  EXPECT_TRUE(server_->Refunds().empty());
}

}  // namespace
}  // namespace melvane
