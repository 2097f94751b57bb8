// Logon and logoff of the agent against the stand-in payment server.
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

// Runs a CAgent through the two-step logon and the logoff over a connection to a scripted server.
// SetUp points each test's agent at that server; a test may script the answer to one command, then
// calls the agent. Results are judged from the returned status, the agent's fields seen through
// State, and the requests the server recorded. Bodies are compared whole, so the order of their
// parameters matters too.
class LogonTest : public sandbox::PaymentServerTest {
 protected:
  void SetUp() override {
    PaymentServerTest::SetUp();
    ASSERT_EQ(agent.SetOptions("127.0.0.1", PortText().c_str(), nullptr), kSuccess);
  }
  int LogOn() {
    return agent.LoginC(kMerchant.branchId.c_str(), kMerchant.coNo.c_str(), kMerchant.pwd.c_str());
  }
  CAgent agent;
};

TEST_F(LogonTest, LoginCThenLogoutSendsTheFixedBodies) {
  ASSERT_EQ(LogOn(), kSuccess) << State(agent).lastError;
  EXPECT_EQ(State(agent).loggedIn, 1);
  EXPECT_EQ(State(agent).BranchID, kMerchant.branchId);
  EXPECT_EQ(State(agent).CoNo, kMerchant.coNo);
  EXPECT_EQ(State(agent).Pwd, kMerchant.pwd);
  EXPECT_FALSE(State(agent).ClientNo.empty());
  EXPECT_FALSE(State(agent).SerialNo.empty());
  // Copied now because Logout clears both fields, and the bodies checked further down must carry
  // these numbers.
  const std::string clientNo = State(agent).ClientNo, serialNo = State(agent).SerialNo;
  // With no error detail the text is the bare message, without the ": " that GetLastErr puts
  // before a detail.
  EXPECT_STREQ(agent.GetLastErr(0), "Success");

  ASSERT_EQ(agent.Logout(), kSuccess) << State(agent).lastError;
  EXPECT_EQ(State(agent).loggedIn, 0);
  EXPECT_TRUE(State(agent).CoNo.empty() && State(agent).Pwd.empty());
  EXPECT_TRUE(State(agent).ClientNo.empty() && State(agent).SerialNo.empty());
  // Logout clears the merchant, password and numbers but leaves the branch.
  EXPECT_EQ(State(agent).BranchID, kMerchant.branchId);

  const auto r = server_->Requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].command, "DirectEnter");
  // The first step has no parameters: the numbers that later bodies carry come from its answer.
  EXPECT_EQ(r[0].body, "");
  EXPECT_EQ(r[1].command, "DirectLogonC");
  EXPECT_EQ(r[1].body, "BranchID=0755&CoNo=0000549999&Pwd=888888&ClientNo=" + clientNo +
                           "&SerialNo=" + serialNo);
  EXPECT_EQ(r[2].command, "DirectExit");
  EXPECT_EQ(r[2].body, "ClientNo=" + clientNo + "&SerialNo=" + serialNo);
}

TEST_F(LogonTest, LoginUsesDirectLogonAndKeepsTheEarlierBranch) {
  // Planted directly to stand for an earlier LoginC. Login must leave it alone, since the
  // automatic logon always goes through LoginC with the stored branch.
  State(agent).BranchID = "0571";
  ASSERT_EQ(agent.Login(kMerchant.coNo.c_str(), kMerchant.pwd.c_str()), kSuccess)
      << State(agent).lastError;
  EXPECT_EQ(State(agent).BranchID, "0571");
  const auto r = server_->Requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].command, "DirectLogon");
  EXPECT_EQ(r[1].body, "CoNo=0000549999&Pwd=888888&ClientNo=" + State(agent).ClientNo +
                           "&SerialNo=" + State(agent).SerialNo);
}

TEST_F(LogonTest, SecondLogonAndLogoffWithoutLogonSendNothing) {
  EXPECT_EQ(agent.Logout(), kNotLoggedIn);
  EXPECT_TRUE(State(agent).lastError.empty());
  EXPECT_TRUE(server_->Requests().empty());

  ASSERT_EQ(LogOn(), kSuccess);
  // Drops the requests of the successful logon, so the emptiness check below covers just the two
  // refused calls.
  server_->ClearRequests();
  EXPECT_EQ(LogOn(), kAlreadyLoggedIn);
  // The logged-on check comes before anything looks at the credentials, so even unknown ones give
  // this status.
  EXPECT_EQ(agent.Login("x", "y"), kAlreadyLoggedIn);
  EXPECT_TRUE(State(agent).lastError.empty());
  EXPECT_TRUE(server_->Requests().empty());
}

// The null check precedes DirectEnter and the copying into std::string, which must not be given a
// null pointer.
TEST_F(LogonTest, NullTextsAreRefused) {
  EXPECT_EQ(agent.LoginC(nullptr, "a", "b"), kBadParameters);
  EXPECT_EQ(agent.LoginC("a", nullptr, "b"), kBadParameters);
  EXPECT_EQ(agent.LoginC("a", "b", nullptr), kBadParameters);
  EXPECT_EQ(agent.Login(nullptr, "b"), kBadParameters);
  EXPECT_EQ(agent.Login("a", nullptr), kBadParameters);
  EXPECT_TRUE(server_->Requests().empty());
}

struct EnterCase {
  const char* name;
  std::string answer;
  std::string clientNo;
  std::string serialNo;
};

// The second number is cut from what follows the first line feed. In "3000000123\nA1B2" the first
// cut is at index 10 and the rest is "A1B2"; having no line feed, it loses its last character and
// gives "A1B".
TEST_F(LogonTest, DirectEnterAnswersAreCutIntoLines) {
  const std::vector<EnterCase> cases = {
      {"both lines", "Y\n3000000123\nA1B2\n", "3000000123", "A1B2"},
      {"no final line feed", "Y\n3000000123\nA1B2", "3000000123", "A1B"},
      {"no line feed at all", "Y\n3000000123", "300000012", ""},
      {"flag alone", "Y", "", ""},
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_->Script("DirectEnter", {c.answer, 200, {}, false});
    // Old values prove that both outputs are overwritten, even when the piece cut out is empty.
    std::string clientNo = "old", serialNo = "old", error;
    // DirectEnter reports 1 for success and 0 for failure, not a status code. Empty numbers still
    // count as success.
    EXPECT_EQ(agent.DirectEnter(clientNo, serialNo, error), 1);
    EXPECT_EQ(clientNo, c.clientNo);
    EXPECT_EQ(serialNo, c.serialNo);
  }
}

TEST(CutLineTest, CutsAtTheFirstLineFeed) {
  int position = 0;
  EXPECT_EQ(CutLine("ab\ncd\n", '\n', position), "ab");
  EXPECT_EQ(position, 2);
  // Without a line feed the position is the last index, here 2, so position + 1 equals the length
  // and DirectEnter finds nothing left to cut.
  EXPECT_EQ(CutLine("abc", '\n', position), "ab");
  EXPECT_EQ(position, 2);
  EXPECT_EQ(CutLine("", '\n', position), "");
  EXPECT_EQ(position, -1);
  EXPECT_EQ(CutLine("\n", '\n', position), "");
  EXPECT_EQ(position, 0);
}

struct FailureCase {
  const char* name;
  const char* command;
  ScriptedAnswer answer;
  int status;
  std::string detail;  // empty: the transport's text, not checked word for word
};

// The logon fails at either step with the status of that step and the detail
// the answer gives.
TEST_F(LogonTest, FailedStepsGiveTheirStatusAndDetail) {
  const std::string refusal = "\xc9\xcc\xbb\xa7\xba\xc5\xbb\xf2\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3";
  // Status 1 belongs to DirectEnter and 4 to DirectLogonC. Both steps take the server's message
  // from "N" but treat "R" as an unrecognised flag, so an expired answer here starts no automatic
  // logon.
  const std::vector<FailureCase> cases = {
      {"enter refused", "DirectEnter", {"N" + refusal + "\n", 200, {}, false}, 1, refusal},
      {"enter expired",
       "DirectEnter",
       {"R\n", 200, {}, false},
       1,
       "Can't recognize the returned flag"},
      {"enter empty", "DirectEnter", {"", 200, {}, false}, 1, "Can't recognize the returned flag"},
      {"enter status 500",
       "DirectEnter",
       {"", 500, {}, false},
       1,
       "Request Failured with code: 500"},
      {"enter dropped", "DirectEnter", {"Y\n1\n2\n", 200, {}, true}, 1, ""},
      {"logon refused", "DirectLogonC", {"N" + refusal + "\n", 200, {}, false}, 4, refusal},
      {"logon expired",
       "DirectLogonC",
       {"R\n", 200, {}, false},
       4,
       "Can't recognize the returned flag"},
      {"logon status 503",
       "DirectLogonC",
       {"", 503, {}, false},
       4,
       "Request Failured with code: 503"},
      {"logon dropped", "DirectLogonC", {"Y\n", 200, {}, true}, 4, ""},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_->Script(c.command, c.answer);
    // One agent serves every row. This works because a failed logon leaves loggedIn at 0;
    // otherwise the next row would get kAlreadyLoggedIn.
    EXPECT_EQ(LogOn(), c.status);
    EXPECT_EQ(State(agent).loggedIn, 0);
    if (c.detail.empty()) {
      EXPECT_FALSE(State(agent).lastError.empty());
    } else {
      EXPECT_EQ(State(agent).lastError, c.detail);
    }
  }
}

TEST_F(LogonTest, RefusedLogonKeepsTheNumbersOfTheFirstStep) {
  server_->Script("DirectLogonC", {"N\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3\n", 200, {}, false});
  EXPECT_EQ(LogOn(), kLoginFailed);
  EXPECT_EQ(State(agent).loggedIn, 0);
  const auto enter = server_->Requests("DirectLogonC");
  ASSERT_EQ(enter.size(), 1u);
  EXPECT_EQ(enter[0].body, "BranchID=0755&CoNo=0000549999&Pwd=888888&ClientNo=" +
                               State(agent).ClientNo + "&SerialNo=" + State(agent).SerialNo);
  // The numbers are stored between the two steps, whereas the merchant, password and branch are
  // stored after the second step is accepted.
  EXPECT_FALSE(State(agent).ClientNo.empty());
  EXPECT_TRUE(State(agent).CoNo.empty());
  EXPECT_STREQ(agent.GetLastErr(4), "Login failed: \xc3\xdc\xc2\xeb\xb4\xed\xce\xf3");
}

// Nothing is scripted here: the server itself compares the credentials, first with a wrong
// password, then with a wrong branch and the right password.
TEST_F(LogonTest, WrongPasswordAndBranchAreRefusedByTheServer) {
  EXPECT_EQ(agent.LoginC("0755", kMerchant.coNo.c_str(), "wrong"), kLoginFailed);
  EXPECT_FALSE(State(agent).lastError.empty());
  EXPECT_EQ(agent.LoginC("0571", kMerchant.coNo.c_str(), kMerchant.pwd.c_str()), kLoginFailed);
  EXPECT_EQ(State(agent).loggedIn, 0);
}

// Logout clears its fields after a "Y" and at no other time. DirectExit does not take refusals, so
// the "no" after "N" never reaches the detail, and "R" leaves loggedIn at 1.
TEST_F(LogonTest, FailedLogoffKeepsTheLogon) {
  ASSERT_EQ(LogOn(), kSuccess);
  const std::vector<FailureCase> cases = {
      {"refused", "DirectExit", {"Nno\n", 200, {}, false}, 5, "Can't recognize the returned flag"},
      {"expired", "DirectExit", {"R\n", 200, {}, false}, 5, "Can't recognize the returned flag"},
      {"status 500", "DirectExit", {"", 500, {}, false}, 5, "Request Failured with code: 500"},
      {"dropped", "DirectExit", {"Y\n", 200, {}, true}, 5, ""},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_->Script(c.command, c.answer);
    EXPECT_EQ(agent.Logout(), c.status);
    EXPECT_EQ(State(agent).loggedIn, 1);
    EXPECT_EQ(State(agent).CoNo, kMerchant.coNo);
    if (c.detail.empty()) {
      EXPECT_FALSE(State(agent).lastError.empty());
    } else {
      EXPECT_EQ(State(agent).lastError, c.detail);
    }
  }
  // The logon kept through the failures is still usable, so an ordinary logoff can end it.
  EXPECT_EQ(agent.Logout(), kSuccess);
}

TEST_F(LogonTest, ClosedPortFailsTheFirstStep) {
  // Replaces the port chosen in SetUp, so DirectEnter cannot connect and the transport's own text
  // becomes the detail.
  ASSERT_EQ(agent.SetOptions("127.0.0.1", std::to_string(sandbox::ClosedPort()).c_str(), nullptr),
            kSuccess);
  EXPECT_EQ(LogOn(), kCommunicationFailed);
  EXPECT_FALSE(State(agent).lastError.empty());
}

}  // namespace
}  // namespace melvane
