// The exchange every command makes with the payment server, and the requests
// that carry the logon and log on again when the server declares it expired.
#include <string>

#include "agent.h"
#include "answer.h"
#include "inet_session.h"
#include "status.h"
#include "texts.h"

namespace melvane {

int CAgent::Exchange(const Command& command, const std::function<std::string()>& body,
                     std::string& answer, std::string& detail) {
  // One session serves the command and every repetition of it.
  CInetSession session(proxy, port, useHttps, &connections_);
  int logons = 0;
  for (;;) {
    if (!session.PostCommand(server, path + command.name, body(), answer)) {
      detail = answer;
      return command.failCode;
    }
    switch (FlagOf(answer)) {
      case AnswerFlag::kSuccess:
        TakePayload(answer);
        return kSuccess;
      case AnswerFlag::kRefusal:
        if (!command.takesRefusal) break;
        detail = ServerMessage(answer);
        return command.failCode;
      case AnswerFlag::kExpired:
        if (command.onExpired == OnExpired::kLogOff) {
          // This command never logs on again by itself; the caller has to.
          loggedIn = 0;
          detail = command.expiredText;
          return command.failCode;
        }
        if (command.onExpired == OnExpired::kLogOnAgain) {
          if (AutoLogon(logons)) continue;
          if (command.expiredText != nullptr) detail = command.expiredText;
          return kLoginFailed;
        }
        break;
      case AnswerFlag::kUnrecognised:
        break;
    }
    detail = texts::kUnrecognisedFlag;
    return command.failCode;
  }
}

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
  return Exchange(
      {command, failCode, OnExpired::kLogOnAgain, whileText, true},
      [&] { return SessionParams() + "&" + params; }, answer, lastError);
}

}  // namespace melvane
