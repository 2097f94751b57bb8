// CAgent: the library's one agent. It holds the connection options, the
// process-wide logon with the payment server, the paging state shared by every
// paged query and the error detail.
#ifndef CLIENT_AGENT_H_
#define CLIENT_AGENT_H_

#include <string>

namespace melvane {

class CInetSession;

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
  const char* GetLastErr(int code);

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
  void PageReset();
  int HasNextPage() const;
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

  // Fields, in the order the agent has always kept them.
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

 private:
  // Posts command (appended to path) with body to the server.
  int Post(CInetSession& session, const char* command, const std::string& body,
           std::string& answer);

  // The automatic logon after an answer "R": marks the agent logged off, then
  // logs on again with the stored credentials unless this call has already
  // done so kMaxAutoLogons times (logons counts them per call). True when the
  // agent is logged on again.
  bool AutoLogon(int& logons);
};

}  // namespace melvane

#endif  // CLIENT_AGENT_H_
