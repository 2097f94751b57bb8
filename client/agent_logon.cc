// Logon and logoff: DirectEnter hands out the client and serial numbers,
// DirectLogon or DirectLogonC presents the merchant's credentials with them,
// DirectExit ends the logon.
#include <string>

#include "agent.h"
#include "status.h"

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

int CAgent::DirectEnter(std::string& clientNo, std::string& serialNo, std::string& error) {
  // "R" means nothing to a logon step: it is an unrecognised flag.
  std::string payload;
  if (Exchange(
          {"DirectEnter", kCommunicationFailed, OnExpired::kUnrecognised, nullptr, true},
          [] { return std::string(); }, payload, error) != kSuccess) {
    return 0;
  }
  int position = 0;
  clientNo = CutLine(payload, '\n', position);
  const std::string rest =
      position + 1 < static_cast<int>(payload.size()) ? payload.substr(position + 1) : "";
  serialNo = CutLine(rest, '\n', position);
  return 1;
}

int CAgent::LogonStep(const char* command, const std::string& body, std::string& error) {
  std::string answer;
  return Exchange(
             {command, kLoginFailed, OnExpired::kUnrecognised, nullptr, true},
             [&body] { return body; }, answer, error) == kSuccess
             ? 1
             : 0;
}

int CAgent::DirectLogon(std::string coNo, std::string pwd, std::string clientNo,
                        std::string serialNo, std::string& error) {
  return LogonStep(
      "DirectLogon",
      "CoNo=" + coNo + "&Pwd=" + pwd + "&ClientNo=" + clientNo + "&SerialNo=" + serialNo, error);
}

int CAgent::DirectLogonC(std::string branchId, std::string coNo, std::string pwd,
                         std::string clientNo, std::string serialNo, std::string& error) {
  return LogonStep("DirectLogonC",
                   "BranchID=" + branchId + "&CoNo=" + coNo + "&Pwd=" + pwd +
                       "&ClientNo=" + clientNo + "&SerialNo=" + serialNo,
                   error);
}

int CAgent::LogOn(bool withBranch, const char* branchId, const char* coNo, const char* pwd) {
  lastError.clear();
  if (loggedIn) return kAlreadyLoggedIn;
  if ((withBranch && branchId == nullptr) || coNo == nullptr || pwd == nullptr) {
    return kBadParameters;
  }
  // The caller's texts may be the agent's own fields (the automatic logon).
  const std::string branch(withBranch ? branchId : ""), merchant(coNo), password(pwd);
  std::string clientNo, serialNo, error;
  if (!DirectEnter(clientNo, serialNo, error)) {
    lastError = error;
    return kCommunicationFailed;
  }
  // Kept even when the second step fails.
  ClientNo = clientNo;
  SerialNo = serialNo;
  const int accepted = withBranch
                           ? DirectLogonC(branch, merchant, password, clientNo, serialNo, error)
                           : DirectLogon(merchant, password, clientNo, serialNo, error);
  if (!accepted) {
    lastError = error;
    return kLoginFailed;
  }
  // A plain Login keeps the branch of an earlier LoginC.
  if (withBranch) BranchID = branch;
  CoNo = merchant;
  Pwd = password;
  loggedIn = 1;
  return kSuccess;
}

int CAgent::LoginC(const char* branchId, const char* coNo, const char* pwd) {
  return LogOn(true, branchId, coNo, pwd);
}

int CAgent::Login(const char* coNo, const char* pwd) { return LogOn(false, nullptr, coNo, pwd); }

int CAgent::Logout() {
  lastError.clear();
  if (!loggedIn) return kNotLoggedIn;
  // DirectExit knows "Y" only: "N" and "R" are unrecognised flags.
  std::string answer;
  const int status = Exchange(
      {"DirectExit", kLogoutFailed, OnExpired::kUnrecognised, nullptr, false},
      [this] { return SessionParams(); }, answer, lastError);
  if (status != kSuccess) return status;
  CoNo.clear();
  Pwd.clear();
  ClientNo.clear();
  SerialNo.clear();
  loggedIn = 0;
  return kSuccess;
}

}  // namespace melvane
