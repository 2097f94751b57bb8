// Requests that carry the logon, and the automatic logon after "R", against
// the stand-in payment server.
#include <string>
#include <vector>

#include "agent.h"
#include "gtest/gtest.h"
#include "sandbox/testing/server_fixture.h"
#include "status.h"
#include "testing/agent_state.h"

namespace melvane {
namespace {

using sandbox::kMerchant;
using sandbox::ScriptedAnswer;

constexpr char kCommand[] = "DirectQuerySettledOrderByPage";
// The whole text after the session prefix, which RequestWithLogon sends as it is. The position is
// empty, as it is after PageReset.
constexpr char kParams[] = "BeginDate=20240301&EndDate=20240331&type=0&Version=1&Count=10&pos=";
constexpr char kWhile[] = "While QuerySettledOrder";

class RequestWithLogonTest : public sandbox::PaymentServerTest {
 protected:
  void SetUp() override {
    PaymentServerTest::SetUp();
    server_->AddSettled({kMerchant.coNo, "20240305", "20240306", "1280.00", "0305000017", "0", "02",
                         "7.68", "20240305", "101522", "", "9224011100170305"});
    ASSERT_EQ(agent.SetOptions("127.0.0.1", PortText().c_str(), nullptr), kSuccess);
  }
  // Clears the logon's requests too, so that tests count and index only what the request under
  // test sends.
  void LogOn() {
    ASSERT_EQ(
        agent.LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), kMerchant.pwd.c_str()),
        kSuccess)
        << State(agent).lastError;
    server_->ClearRequests();
  }
  int Request(std::string& answer, const std::string& params = kParams) {
    return agent.RequestWithLogon(kCommand, params, answer, kCannotGetSettled, kWhile);
  }
  // Built from the fields rather than by SessionParams, so that it can check that method as well.
  // It gives the numbers held at the moment of the call.
  std::string Session() {
    return "ClientNo=" + State(agent).ClientNo + "&SerialNo=" + State(agent).SerialNo;
  }

  CAgent agent;
};

TEST_F(RequestWithLogonTest, NotLoggedOnSendsNothing) {
  // A leftover detail shows that lastError is emptied before the logon flag is checked, so even a
  // call refused locally does not report an old text.
  State(agent).lastError = "older";
  std::string answer;
  EXPECT_EQ(Request(answer), kNotLoggedIn);
  EXPECT_TRUE(State(agent).lastError.empty());
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(RequestWithLogonTest, PostsTheSessionPrefixAndReturnsThePayload) {
  LogOn();
  EXPECT_EQ(agent.SessionParams(), Session());
  std::string answer;
  ASSERT_EQ(Request(answer), kSuccess) << State(agent).lastError;
  // Only the flag and the character after it are gone. The position line and the more-pages flag
  // "N" are still there, because QueryPage takes them off, not RequestWithLogon.
  EXPECT_EQ(answer,
            "S at=1&q=0/20240301/20240331\nN\n20240305\n20240306\n1280.00\n0305000017\n0\n02\n"
            "7.68\n20240305\n101522\n");
  const auto r = server_->Requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].command, kCommand);
  EXPECT_EQ(r[0].body, Session() + "&" + kParams);
}

TEST_F(RequestWithLogonTest, EmptyParamsLeaveTheTrailingSeparator) {
  LogOn();
  server_->Script(kCommand, {"Y\n", 200, {}, false});
  std::string answer;
  ASSERT_EQ(Request(answer, ""), kSuccess);
  // The "&" after the session numbers is added without looking at the parameters, so an empty text
  // leaves it at the end of the body.
  EXPECT_EQ(server_->Requests()[0].body, Session() + "&");
}

struct AnswerCase {
  const char* name;
  ScriptedAnswer answer;
  int status;
  std::string text;  // the payload on success, else the detail; empty: any transport text
};

// The character after "Y" is skipped whatever it is, so "Y-ab" gives "ab". A refusal loses its
// first and last characters, so "N1234567." gives "1234567". The flag is case-sensitive, and a
// status of 500 fails the call even when the body starts with "Y".
TEST_F(RequestWithLogonTest, AnswerFlags) {
  LogOn();
  const std::vector<AnswerCase> cases = {
      {"Y and three characters", {"Y-ab", 200, {}, false}, kSuccess, "ab"},
      {"Y alone", {"Y", 200, {}, false}, kSuccess, ""},
      {"Y and its separator", {"Y\n", 200, {}, false}, kSuccess, ""},
      {"N, seven characters and one more",
       {"N1234567.", 200, {}, false},
       kCannotGetSettled,
       "1234567"},
      {"N with a GBK message",
       {"N\xbd\xf0\xb6\xee\xce\xde\xd0\xa7\n", 200, {}, false},
       kCannotGetSettled,
       "\xbd\xf0\xb6\xee\xce\xde\xd0\xa7"},
      {"N alone", {"N", 200, {}, false}, kCannotGetSettled, ""},
      {"empty", {"", 200, {}, false}, kCannotGetSettled, "Can't recognize the returned flag"},
      {"unknown flag",
       {"X\nabc", 200, {}, false},
       kCannotGetSettled,
       "Can't recognize the returned flag"},
      {"lower-case y",
       {"y\nabc", 200, {}, false},
       kCannotGetSettled,
       "Can't recognize the returned flag"},
      {"status 500",
       {"Y\nabc", 500, {}, false},
       kCannotGetSettled,
       "Request Failured with code: 500"},
      {"dropped connection", {"Y\nabc", 200, {}, true}, kCannotGetSettled, ""},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_->Script(kCommand, c.answer);
    std::string answer;
    EXPECT_EQ(Request(answer), c.status);
    EXPECT_EQ(State(agent).loggedIn, 1);
    if (c.status == kSuccess) {
      EXPECT_EQ(answer, c.text);
      EXPECT_TRUE(State(agent).lastError.empty());
    } else if (c.text.empty() && c.answer.drop) {
      // The drop flag is tested as well as the empty text because "N alone" also expects an empty
      // text, and there the detail really must be empty.
      EXPECT_FALSE(State(agent).lastError.empty());
    } else {
      EXPECT_EQ(State(agent).lastError, c.text);
    }
  }
}

TEST_F(RequestWithLogonTest, ExpiredLogonIsRenewedAndTheRequestRepeated) {
  LogOn();
  // Kept before the expiry, since the renewal overwrites the numbers; the first request must carry
  // these and the repeat the new ones, with the same parameters.
  const std::string oldSession = Session();
  server_->ExpireSessions();
  std::string answer;
  ASSERT_EQ(Request(answer), kSuccess) << State(agent).lastError;
  EXPECT_NE(answer.find("0305000017"), std::string::npos);
  EXPECT_EQ(State(agent).loggedIn, 1);
  EXPECT_NE(Session(), oldSession);

  const auto r = server_->Requests();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].body, oldSession + "&" + kParams);
  EXPECT_EQ(r[1].command, "DirectEnter");
  EXPECT_EQ(r[2].command, "DirectLogonC");
  EXPECT_EQ(r[3].command, kCommand);
  EXPECT_EQ(r[3].body, Session() + "&" + kParams);
}

struct RelogonFailureCase {
  const char* name;
  // The step of the automatic logon that is made to fail.
  const char* command;
  ScriptedAnswer answer;
};

TEST_F(RequestWithLogonTest, FailedAutomaticLogonGivesLoginFailedWithTheWhileText) {
  const std::vector<RelogonFailureCase> cases = {
      {"logon refused", "DirectLogonC", {"N\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3\n", 200, {}, false}},
      {"enter refused", "DirectEnter", {"Nbusy\n", 200, {}, false}},
      {"enter unreachable", "DirectEnter", {"", 502, {}, false}},
  };
  for (const RelogonFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case ends logged off, so each one needs a logon of its own. It must come before the
    // scripted answers, or this logon would use up the failure meant for the automatic one.
    LogOn();
    State(agent).hasNextPage = 1;
    State(agent).pagePos = "S at=100&q=0/20240301/20240331";
    server_->Script(kCommand, {"R\n", 200, {}, false});
    server_->Script(c.command, c.answer);
    std::string answer;
    EXPECT_EQ(Request(answer), kLoginFailed);
    EXPECT_EQ(State(agent).loggedIn, 0);
    // The caller's while text replaces whatever detail the failed logon left, so all three cases
    // read the same. A refund, which passes no such text, keeps the logon's detail instead.
    EXPECT_STREQ(agent.GetLastErr(kLoginFailed), "Login failed: While QuerySettledOrder");
    // A failed renewal must not disturb the paging state or the kept merchant number.
    EXPECT_EQ(State(agent).hasNextPage, 1);
    EXPECT_EQ(State(agent).pagePos, "S at=100&q=0/20240301/20240331");
    EXPECT_EQ(State(agent).CoNo, kMerchant.coNo);
    EXPECT_EQ(server_->Requests(kCommand).size(), 1u);
    // Logged off: the next request is refused without being sent.
    server_->ClearRequests();
    EXPECT_EQ(Request(answer), kNotLoggedIn);
    EXPECT_TRUE(server_->Requests().empty());
  }
}

TEST_F(RequestWithLogonTest, AutomaticLogonsAreBoundedWithinOneCall) {
  LogOn();
  // The loop runs to kMaxAutoLogons inclusive: one "R" for the first attempt and one for the
  // repeat after each allowed logon.
  for (int i = 0; i <= kMaxAutoLogons; ++i) server_->Script(kCommand, {"R\n", 200, {}, false});
  std::string answer;
  EXPECT_EQ(Request(answer), kLoginFailed);
  EXPECT_EQ(State(agent).lastError, kWhile);
  EXPECT_EQ(State(agent).loggedIn, 0);
  EXPECT_EQ(server_->Requests(kCommand).size(), static_cast<size_t>(kMaxAutoLogons + 1));
  EXPECT_EQ(server_->Requests("DirectLogonC").size(), static_cast<size_t>(kMaxAutoLogons));
}

TEST_F(RequestWithLogonTest, AnswerAfterTheLastAllowedLogonStillCounts) {
  LogOn();
  // One "R" fewer than in the test above: the last allowed logon is followed by one more attempt,
  // which the server answers normally.
  for (int i = 0; i < kMaxAutoLogons; ++i) server_->Script(kCommand, {"R\n", 200, {}, false});
  std::string answer;
  EXPECT_EQ(Request(answer), kSuccess) << State(agent).lastError;
  EXPECT_EQ(State(agent).loggedIn, 1);
  EXPECT_EQ(server_->Requests("DirectLogonC").size(), static_cast<size_t>(kMaxAutoLogons));
  // The count starts afresh with each call.
  server_->Script(kCommand, {"R\n", 200, {}, false});
  // The counter is local to RequestWithLogon, so a call that used every logon takes nothing from
  // the next one.
  EXPECT_EQ(Request(answer), kSuccess) << State(agent).lastError;
}

TEST_F(RequestWithLogonTest, RelogonAfterPlainLoginUsesTheKeptBranch) {
  LogOn();
  ASSERT_EQ(agent.Logout(), kSuccess);
  // Login is given no branch, yet the automatic logon goes through LoginC, which needs one; it
  // uses the BranchID left by the earlier LoginC, which Logout must therefore not empty.
  ASSERT_EQ(agent.Login(kMerchant.coNo.c_str(), kMerchant.pwd.c_str()), kSuccess);
  server_->ClearRequests();
  server_->ExpireSessions();
  std::string answer;
  ASSERT_EQ(Request(answer), kSuccess) << State(agent).lastError;
  const auto logon = server_->Requests("DirectLogonC");
  ASSERT_EQ(logon.size(), 1u);
  // Session() is read after the request, so this also shows that the logon was sent with the
  // renewed numbers.
  EXPECT_EQ(logon[0].body, "BranchID=0755&CoNo=0000549999&Pwd=888888&" + Session());
}

}  // namespace
}  // namespace melvane
