// Logon and logoff: DirectEnter hands out the client and serial numbers,
// DirectLogon or DirectLogonC presents the merchant's credentials with them,
// DirectExit ends the logon.
#include <string>

#include "client/agent.h"
#include "client/answer.h"
#include "client/inet_session.h"
#include "client/status.h"
#include "client/texts.h"

namespace melvane {

std::string CutLine(const std::string& text, char ch, int& position) {
  const std::string::size_type at = text.find(ch);
  if (at == std::string::npos) {
    position = static_cast<int>(text.size()) - 1;
    return text.empty() ? std::string() : text.substr(0, text.size() - 1);
  }
  position = static_cast<int>(at);
  return text.substr(0, at);
}

int CAgent::Post(CInetSession& session, const char* command, const std::string& body,
                 std::string& answer) {
  return session.PostCommand(server, path + command, body, answer);
}

namespace {

// Reads the answer of a logon step, DirectEnter included: "Y" accepts, "N"
// refuses with the server's message, anything else ("R" too) is unrecognised.
int LogonAnswer(int posted, const std::string& answer, std::string& error) {
  if (!posted) {
    error = answer;
    return 0;
  }
  switch (FlagOf(answer)) {
    case AnswerFlag::kSuccess:
      return 1;
    case AnswerFlag::kRefusal:
      error = ServerMessage(answer);
      return 0;
    default:
      error = texts::kUnrecognisedFlag;
      return 0;
  }
}

}  // namespace

int CAgent::DirectEnter(std::string& clientNo, std::string& serialNo, std::string& error) {
  CInetSession session(proxy, port, useHttps);
  std::string answer;
  const int posted = Post(session, "DirectEnter", "", answer);
  if (!LogonAnswer(posted, answer, error)) return 0;
  const std::string payload = Payload(answer);
  int position = 0;
  clientNo = CutLine(payload, '\n', position);
  const std::string rest =
      position + 1 < static_cast<int>(payload.size()) ? payload.substr(position + 1) : "";
  serialNo = CutLine(rest, '\n', position);
  return 1;
}

int CAgent::DirectLogon(std::string coNo, std::string pwd, std::string clientNo,
                        std::string serialNo, std::string& error) {
  CInetSession session(proxy, port, useHttps);
  const std::string body =
      "CoNo=" + coNo + "&Pwd=" + pwd + "&ClientNo=" + clientNo + "&SerialNo=" + serialNo;
  std::string answer;
  const int posted = Post(session, "DirectLogon", body, answer);
  return LogonAnswer(posted, answer, error);
}

int CAgent::DirectLogonC(std::string branchId, std::string coNo, std::string pwd,
                         std::string clientNo, std::string serialNo, std::string& error) {
  CInetSession session(proxy, port, useHttps);
  const std::string body = "BranchID=" + branchId + "&CoNo=" + coNo + "&Pwd=" + pwd +
                           "&ClientNo=" + clientNo + "&SerialNo=" + serialNo;
  std::string answer;
  const int posted = Post(session, "DirectLogonC", body, answer);
  return LogonAnswer(posted, answer, error);
}

int CAgent::LoginC(const char* branchId, const char* coNo, const char* pwd) {
  lastError.clear();
  if (loggedIn) return kAlreadyLoggedIn;
  if (branchId == nullptr || coNo == nullptr || pwd == nullptr) return kBadParameters;
  // The caller's texts may be the agent's own fields (the automatic logon).
  const std::string branch(branchId), merchant(coNo), password(pwd);
  std::string clientNo, serialNo, error;
  if (!DirectEnter(clientNo, serialNo, error)) {
    lastError = error;
    return kCommunicationFailed;
  }
  ClientNo = clientNo;
  SerialNo = serialNo;
  if (!DirectLogonC(branch, merchant, password, clientNo, serialNo, error)) {
    lastError = error;
    return kLoginFailed;
  }
  BranchID = branch;
  CoNo = merchant;
  Pwd = password;
  loggedIn = 1;
  return kSuccess;
}

int CAgent::Login(const char* coNo, const char* pwd) {
  lastError.clear();
  if (loggedIn) return kAlreadyLoggedIn;
  if (coNo == nullptr || pwd == nullptr) return kBadParameters;
  const std::string merchant(coNo), password(pwd);
  std::string clientNo, serialNo, error;
  if (!DirectEnter(clientNo, serialNo, error)) {
    lastError = error;
    return kCommunicationFailed;
  }
  ClientNo = clientNo;
  SerialNo = serialNo;
  if (!DirectLogon(merchant, password, clientNo, serialNo, error)) {
    lastError = error;
    return kLoginFailed;
  }
  CoNo = merchant;
  Pwd = password;
  loggedIn = 1;
  return kSuccess;
}

int CAgent::Logout() {
  lastError.clear();
  if (!loggedIn) return kNotLoggedIn;
  CInetSession session(proxy, port, useHttps);
  std::string answer;
  if (!Post(session, "DirectExit", "ClientNo=" + ClientNo + "&SerialNo=" + SerialNo, answer)) {
    lastError = answer;
    return kLogoutFailed;
  }
  if (FlagOf(answer) != AnswerFlag::kSuccess) {
    lastError = texts::kUnrecognisedFlag;
    return kLogoutFailed;
  }
  CoNo.clear();
  Pwd.clear();
  ClientNo.clear();
  SerialNo.clear();
  loggedIn = 0;
  return kSuccess;
}

}  // namespace melvane
