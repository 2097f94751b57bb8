// A stand-in payment server with the library set to it and logged on as its
// merchant, for tests that call the exports of the shared library. It logs
// off again after each test, so the next test of the process starts logged
// off as this one did.
#ifndef CLIENT_TESTING_LOGGED_ON_FIXTURE_H_
#define CLIENT_TESTING_LOGGED_ON_FIXTURE_H_

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "melvane.h"
#include "sandbox/testing/server_fixture.h"

namespace melvane_testing {

using sandbox::RecordedRequest;
using sandbox::ScriptedAnswer;

class LoggedOnTest : public sandbox::PaymentServerTest {
 protected:
  void SetUp() override {
    sandbox::PaymentServerTest::SetUp();
    ASSERT_EQ(SetOptions("127.0.0.1", PortText().c_str(), ""), 0);
    LogOn();
  }

  void TearDown() override {
    server_->ClearScripts();
    const int status = Logout();
    EXPECT_TRUE(status == 0 || status == 3) << "cannot log off: " << GetLastErr(status);
    sandbox::PaymentServerTest::TearDown();
  }

  void LogOn() {
    ASSERT_EQ(LoginC(sandbox::kMerchant.branchId.c_str(), sandbox::kMerchant.coNo.c_str(), sandbox::kMerchant.pwd.c_str()), 0)
        << GetLastErr(4);
    session_ = LastLogonSession();
    server_->ClearRequests();
  }

  // "ClientNo=...&SerialNo=..." of the last logon request the server
  // received, as the library then sends them at the front of its requests.
  std::string LastLogonSession() const {
    const std::vector<RecordedRequest> logons = server_->Requests("DirectLogonC");
    if (logons.empty()) return "";
    const std::string& body = logons.back().body;
    return body.substr(body.find("ClientNo="));
  }

  // The bodies of every request of command, in order.
  std::vector<std::string> Bodies(const std::string& command) const {
    std::vector<std::string> bodies;
    for (const RecordedRequest& r : server_->Requests(command)) bodies.push_back(r.body);
    return bodies;
  }

  // Answers the next request of command with body instead of the server.
  void Answer(const std::string& command, const std::string& body, int status = 200) {
    ScriptedAnswer answer;
    answer.body = body;
    answer.status = status;
    server_->Script(command, answer);
  }

  // The session of the logon that SetUp made.
  std::string session_;
};

// A result buffer's text, given back to the library; "(null)" for none.
inline std::string Take(char* buffer) {
  if (buffer == nullptr) return "(null)";
  std::string text(buffer);
  FreeBuffer(buffer);
  return text;
}

}  // namespace melvane_testing

#endif  // CLIENT_TESTING_LOGGED_ON_FIXTURE_H_
