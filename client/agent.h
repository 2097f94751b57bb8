// CAgent: the library's one agent. It holds the connection options, the
// process-wide logon with the payment server, the paging state shared by every
// paged query and the error detail.
#ifndef CLIENT_AGENT_H_
#define CLIENT_AGENT_H_

#include <functional>
#include <string>

#include "platform/inet/inet.h"

namespace melvane {

// The beginning of text up to the first ch; position receives its index.
// Without ch the piece is text without its last character.
std::string CutLine(const std::string& text, char ch, int& position);

// Most automatic logons that one call makes before it gives up on a server
// that keeps declaring the new logon expired.
constexpr int kMaxAutoLogons = 3;

class CAgent {
 public:
  CAgent();
  virtual ~CAgent();

  CAgent(const CAgent&) = delete;
  CAgent& operator=(const CAgent&) = delete;

  // Options and errors.
  int SetOptions(const char* server, const char* port, const char* proxy);
  // Allocates nothing and cannot fail.
  const char* GetLastErr(int code) noexcept;
  // Makes text the error detail; when even that cannot be held, the detail
  // is emptied. Never throws.
  void SetDetail(const char* text) noexcept;
  void ClearDetail() noexcept;

  // Logon and logoff.
  int Login(const char* coNo, const char* pwd);
  int LoginC(const char* branchId, const char* coNo, const char* pwd);
  int Logout();
  int DirectEnter(std::string& clientNo, std::string& serialNo, std::string& error);
  int DirectLogon(std::string coNo, std::string pwd, std::string clientNo, std::string serialNo,
                  std::string& error);
  int DirectLogonC(std::string branchId, std::string coNo, std::string pwd, std::string clientNo,
                   std::string serialNo, std::string& error);

  // Requests that carry the logon and log on again when it has expired.
  std::string SessionParams() const;
  int RequestWithLogon(const char* command, const std::string& params, std::string& answer,
                       int failCode, const char* whileText);

  // Paged queries.
  void PageReset() noexcept;
  int HasNextPage() const noexcept;
  int QueryPage(const char* command, const std::string& params, int count, int failCode,
                const char* whileText, std::string& answer);
  int FetchSettledPage(const char* beginDate, const char* endDate, int recordType, int count,
                       std::string& answer);
  int FetchUnsettledPage(int count, std::string& answer);
  int FetchRefundPage(const char* beginDate, const char* endDate, int count, std::string& answer);

  // Orders.
  int QuerySingleOrder(const char* date, const char* billNo, char** out, int special);
  int SettleOrCancel(const char* coNo, const char* billNo, const char* refNo,
                     const char* partAmount, const char* mode);
  int RefundOrder(const char* date, const char* billNo, const char* amount, const char* desc,
                  const char* key);

  // The bank's signatures.
  int CheckInfoFromBank(const char* path, const char* message);
  int CheckSignatureFromBank(const char* path, const char* data, const char* signature);

  // Forgets the trusted authorities read and the TLS sessions kept for later
  // commands; SetOptions does, and so does the library when it is unloaded.
  void ForgetConnections();

  // The tests' view of the fields below.
  friend struct CAgentState;

 private:
  // The agent's state: paging, connection, logon, credentials, last error.
  int hasNextPage;
  std::string pagePos;
  int useHttps;
  std::string server;
  std::string port;
  std::string path;
  std::string proxy;
  int loggedIn;
  std::string ClientNo;
  std::string SerialNo;
  std::string BranchID;
  std::string CoNo;
  std::string Pwd;
  char errBuf[1024];
  std::string lastError;

  // What a command makes of an answer "R".
  enum class OnExpired {
    kUnrecognised,  // a flag it does not know (the logon steps)
    kLogOff,        // the agent is logged off and the command fails
    kLogOnAgain,    // the agent logs on again and the command is repeated
  };

  // One command of the protocol, as the exchange needs to know it.
  struct Command {
    const char* name;         // appended to path
    int failCode;             // the command's own failure code
    OnExpired onExpired;      // what "R" means to it
    const char* expiredText;  // kLogOff: the detail; kLogOnAgain: the detail when the
                              // new logon fails (null: what the logon left)
    bool takesRefusal;        // "N" carries the server's message (else: unrecognised)
  };

  // The exchange every command makes: posts the body, reads the answer's
  // flag and, for a command that does, logs on again after "R" and repeats
  // (body() is asked again, so the repeat carries the new numbers). Returns
  // kSuccess with the payload in answer, or the command's failure code (or
  // kLoginFailed after a failed automatic logon) with the text in detail.
  int Exchange(const Command& command, const std::function<std::string()>& body,
               std::string& answer, std::string& detail);

  // Login and LoginC: the same two steps, with or without the branch number.
  int LogOn(bool withBranch, const char* branchId, const char* coNo, const char* pwd);
  // DirectLogon and DirectLogonC: the second step with its body.
  int LogonStep(const char* command, const std::string& body, std::string& error);

  // The refund's verification code for one request, made with the numbers
  // it carries.
  std::string RefundVCode(const char* date, const char* billNo, const char* amount,
                          const char* desc, const char* key) const;

  // The automatic logon after an answer "R": marks the agent logged off, then
  // logs on again with the stored credentials unless this call has already
  // done so kMaxAutoLogons times (logons counts them per call). True when the
  // agent is logged on again.
  bool AutoLogon(int& logons);

  // Shared by the commands between two SetOptions.
  inet::TlsCache connections_;
};

}  // namespace melvane

#endif  // CLIENT_AGENT_H_
