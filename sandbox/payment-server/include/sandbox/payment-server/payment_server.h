// A stand-in for the bank's payment server: HTTPS on a loopback address,
// speaking the merchant client library's commands, with merchants, orders
// and refunds held in memory. Tests drive it through this class: they add
// records, expire sessions, script the next answers of a command and read
// back every request the server received.
#ifndef SANDBOX_PAYMENT_SERVER_PAYMENT_SERVER_H_
#define SANDBOX_PAYMENT_SERVER_PAYMENT_SERVER_H_

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sandbox/request-log/request_log.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace sandbox {

// Texts are GBK bytes throughout, as the bank's server keeps them.
struct Merchant {
  std::string branchId;
  std::string coNo;
  std::string pwd;
  std::string refundKey;
};

// An order that has left the unsettled list: settled, cancelled, partly
// settled or refunded.
struct SettledOrder {
  std::string coNo;
  std::string tradeDate;
  std::string processDate;
  std::string amount;
  std::string billNo;
  std::string status;  // "0" settled, "1" cancelled, "2" partly settled, "3" refunded
  std::string cardType;
  std::string fee;
  std::string bankAcceptDate;
  std::string bankAcceptTime;
  std::string merchantPara;
  std::string bankSerialNo;
};

struct UnsettledOrder {
  std::string coNo;
  std::string tradeDate;
  std::string amount;
  std::string billNo;
  std::string transSerialNo;
};

struct RefundRecord {
  std::string coNo;
  std::string refundSerialNo;
  std::string billNo;
  std::string refNo;
  std::string billDate;
  std::string currency;
  std::string refundAmount;
  std::string feeAmount;
  std::string bankAcceptDate;
  std::string bankAcceptTime;
  std::string operatorNo;
  std::string refundDate;
  std::string refundTime;
  std::string refundDesc;
};

// What the server does with the next request of a command instead of
// answering it itself.
struct ScriptedAnswer {
  std::string body;                    // the answer body as sent
  int status = 200;                    // HTTP status
  std::chrono::milliseconds delay{0};  // wait this long before answering
  bool drop = false;                   // close the connection after the headers
};

struct RecordedRequest {
  std::string method;
  std::string target;   // path and query as on the request line
  std::string command;  // the query: the command's name
  std::multimap<std::string, std::string> headers;
  std::string body;
};

class PaymentServer {
 public:
  // What the server takes and keeps, whatever its clients send: a larger
  // body is answered with status 413 and not kept; Requests() holds the
  // latest requests only, within both bounds.
  static constexpr size_t kMaxBodyBytes = 1 << 20;
  static constexpr size_t kMaxRecordedRequests = 4096;
  // Of the recorded requests together: bodies, targets and headers.
  static constexpr size_t kMaxRecordedBytes = 16 << 20;
  // Connections served at once, each on a thread of its own, so that clients
  // that connect and send nothing hold up no one else; more wait their turn.
  static constexpr int kMaxConnections = 256;

  // The server presents cert and key (it takes its own references).
  PaymentServer(X509* cert, EVP_PKEY* key);
  ~PaymentServer();

  PaymentServer(const PaymentServer&) = delete;
  PaymentServer& operator=(const PaymentServer&) = delete;

  // Listens on host at port (0: any free port) and serves on a thread of its
  // own. Returns the port; throws std::runtime_error when it cannot listen.
  int Start(const std::string& host = "127.0.0.1", int port = 0);
  void Stop();
  int port() const { return port_; }

  void AddMerchant(const Merchant& merchant);
  void AddSettled(const SettledOrder& order);
  void AddUnsettled(const UnsettledOrder& order);
  void AddRefund(const RefundRecord& refund);

  // Loads merchants and records from a tab-separated GBK file (see
  // sample-data.tsv); throws std::runtime_error naming the bad line.
  void LoadFile(const std::string& path);

  // Every session ends: the next command that needs one is answered "R".
  void ExpireSessions();

  // The next request of command gets answer instead of the server's own;
  // several calls queue answers in order.
  void Script(const std::string& command, const ScriptedAnswer& answer);
  // Drops the answers scripted and not yet given.
  void ClearScripts();

  // The requests received, oldest first, within the bounds above.
  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> Requests(const std::string& command) const;
  void ClearRequests();

  // TLS handshakes completed so far, and how many of them resumed an earlier
  // session instead of checking a certificate afresh.
  long Handshakes() const;
  long ResumedHandshakes() const;

  std::vector<SettledOrder> Settled() const;
  std::vector<UnsettledOrder> Unsettled() const;
  std::vector<RefundRecord> Refunds() const;

 private:
  struct Session {
    std::string serialNo;
    std::string coNo;  // empty until the logon step accepted a merchant
  };
  using Fields = std::vector<std::pair<std::string, std::string>>;

  void Handle(const httplib::Request& req, httplib::Response& res);
  std::string Answer(const std::string& command, const Fields& fields);
  std::string Enter();
  std::string Logon(const Fields& fields, bool withBranch);
  std::string Exit(const Fields& fields);
  std::string SettledPage(const Merchant& merchant, const Fields& fields);
  std::string UnsettledPage(const Merchant& merchant, const Fields& fields);
  std::string RefundPage(const Merchant& merchant, const Fields& fields);
  std::string SingleOrder(const Merchant& merchant, const Fields& fields);
  std::string Settle(const Merchant& merchant, const Fields& fields, bool part);
  std::string Refund(const Merchant& merchant, const Session& session, const Fields& fields);
  const Merchant* FindMerchant(const std::string& coNo) const;

  // The numbers of records (their places in settled_ or refunds_) by date,
  // each date's in the order the records came.
  using ByDate = std::map<std::string, std::vector<size_t>>;
  // Each merchant's records as its pages read them, so that a page is found
  // and read without looking at any other record.
  struct Index {
    ByDate settledByTradeDate;
    ByDate settledBySettleDate;
    std::set<unsigned long long> unsettled;  // by their number
    ByDate refunds;                          // by refund date
  };
  void IndexSettled(size_t i);

  std::unique_ptr<httplib::SSLServer> http_;
  std::thread thread_;
  int port_;
  int listening_;  // the listening socket, once made

  mutable std::mutex mu_;
  std::condition_variable stopping_cv_;
  bool stopping_;
  std::vector<Merchant> merchants_;
  std::vector<SettledOrder> settled_;                       // only ever added to
  std::map<unsigned long long, UnsettledOrder> unsettled_;  // by their number, as they came
  unsigned long long nextUnsettled_;
  std::vector<RefundRecord> refunds_;        // only ever added to
  std::map<std::string, Index> index_;       // by merchant number
  std::map<std::string, Session> sessions_;  // by client number
  std::map<std::string, std::deque<ScriptedAnswer>> scripts_;
  RequestLog<RecordedRequest> requests_;
  unsigned long long nextClientNo_;
  unsigned long long nextSerial_;
  unsigned long long nextRefundSerial_;
};

}  // namespace sandbox

#endif  // SANDBOX_PAYMENT_SERVER_PAYMENT_SERVER_H_
