// A stand-in for a merchant's web server, where the bank's notifications
// arrive: plain HTTP and HTTPS on one loopback address. Its page
// "/recv_notify.asp" checks the notification in its query with the client
// library against a bank key file and says whether it can be trusted. Tests
// script other answers by path and read back every request it received.
#ifndef SANDBOX_MERCHANT_SERVER_MERCHANT_SERVER_H_
#define SANDBOX_MERCHANT_SERVER_MERCHANT_SERVER_H_

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/request-log/request_log.h"

namespace httplib {
class Server;
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace sandbox {

// What the server answers on a scripted path instead of its own page.
struct MerchantAnswer {
  int status = 200;
  std::string body;      // sent as it is (GBK)
  std::string location;  // a Location header, when not empty
  bool never = false;    // holds the request unanswered until the server stops
};

struct MerchantRequest {
  std::string scheme;  // "http" or "https"
  std::string line;    // the request line as received: method, target, version
  std::string method;
  std::string target;  // path and query as on the request line
  std::multimap<std::string, std::string> headers;
};

class MerchantServer {
 public:
  // Requests() holds the latest requests only, within both bounds, whatever
  // its clients send.
  static constexpr std::size_t kMaxRecordedRequests = 4096;
  // Of the recorded requests together: their lines and headers.
  static constexpr std::size_t kMaxRecordedBytes = 16 << 20;

  // The HTTPS side presents cert and key (it takes its own references);
  // "/recv_notify.asp" checks with the bank key file at keyFile.
  MerchantServer(X509* cert, EVP_PKEY* key, std::string keyFile);
  ~MerchantServer();

  MerchantServer(const MerchantServer&) = delete;
  MerchantServer& operator=(const MerchantServer&) = delete;

  // Listens on host, plain HTTP at httpPort and HTTPS at httpsPort (0: any
  // free port), each on a thread of its own. Throws std::runtime_error when
  // it cannot listen.
  void Start(const std::string& host, int httpPort = 80, int httpsPort = 443);
  void Stop();
  int httpPort() const { return httpPort_; }
  int httpsPort() const { return httpsPort_; }

  // Requests for path (the target without its query) get answer from now on,
  // over either scheme.
  void Script(const std::string& path, const MerchantAnswer& answer);

  // The requests received, oldest first, within the bounds above.
  std::vector<MerchantRequest> Requests() const;

  // The page "/recv_notify.asp" answers for the status of its check (GBK):
  // trusted or not, with the client library's text for the status.
  static std::string NotifyPage(int status);

 private:
  void Handle(const char* scheme, const httplib::Request& req, httplib::Response& res);
  // The status of the check of the notification in a query.
  int CheckNotification(const std::string& query);

  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<httplib::SSLServer> https_;
  std::thread httpThread_;
  std::thread httpsThread_;
  int httpPort_;
  int httpsPort_;
  const std::string keyFile_;

  mutable std::mutex mu_;  // also keeps calls into the client library apart
  std::condition_variable stopping_cv_;
  bool stopping_;
  std::map<std::string, MerchantAnswer> scripts_;
  RequestLog<MerchantRequest> requests_;
};

}  // namespace sandbox

#endif  // SANDBOX_MERCHANT_SERVER_MERCHANT_SERVER_H_
