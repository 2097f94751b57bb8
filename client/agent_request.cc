// Requests that carry the logon, and the automatic logon when the server
// declares it expired.
#include <string>

#include "client/agent.h"
#include "client/answer.h"
#include "client/inet_session.h"
#include "client/status.h"
#include "client/texts.h"

namespace melvane {

std::string CAgent::SessionParams() const {
  return "ClientNo=" + ClientNo + "&SerialNo=" + SerialNo;
}

bool CAgent::AutoLogon(int& logons) {
  loggedIn = 0;
  // Unbounded, a server that keeps answering "R" and accepting the new logon
  // would hold the caller for ever.
  if (logons >= kMaxAutoLogons) return false;
  ++logons;
  return LoginC(BranchID.c_str(), CoNo.c_str(), Pwd.c_str()) == kSuccess;
}

int CAgent::RequestWithLogon(const char* command, const std::string& params, std::string& answer,
                             int failCode, const char* whileText) {
  lastError.clear();
  if (!loggedIn) return kNotLoggedIn;
  CInetSession session(proxy, port, useHttps);
  int logons = 0;
  for (;;) {
    if (!Post(session, command, SessionParams() + "&" + params, answer)) {
      lastError = answer;
      return failCode;
    }
    switch (FlagOf(answer)) {
      case AnswerFlag::kSuccess:
        answer = Payload(answer);
        return kSuccess;
      case AnswerFlag::kRefusal:
        lastError = ServerMessage(answer);
        return failCode;
      case AnswerFlag::kExpired:
        if (!AutoLogon(logons)) {
          lastError = whileText;
          return kLoginFailed;
        }
        continue;
      case AnswerFlag::kUnrecognised:
        lastError = texts::kUnrecognisedFlag;
        return failCode;
    }
  }
}

}  // namespace melvane
