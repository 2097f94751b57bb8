/*
 * Serves the same handler over plain HTTP and over TLS, each listener on a thread of its own.
 * Handle records a request first, then answers it from the script for its path, from a check of
 * the query on the notification path, or with 404. One mutex guards the scripts, the record and
 * the stop flag. Stop raises that flag before it joins the listeners, because a scripted answer
 * may be holding a handler until then.
 */
#include "sandbox/merchant-server/merchant_server.h"

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "melvane.h"

namespace sandbox {

namespace {

constexpr char kNotifyPath[] = "/recv_notify.asp";
constexpr char kPageType[] = "text/html; charset=GBK";

// The page's texts, in GBK.
// "验证通过：通知来自银行。"
constexpr char kTrusted[] =
    "\xd1\xe9\xd6\xa4\xcd\xa8\xb9\xfd\xa3\xba\xcd\xa8\xd6\xaa\xc0\xb4\xd7\xd4\xd2\xf8\xd0\xd0"
    "\xa1\xa3";
// "验证失败："
constexpr char kNotTrusted[] = "\xd1\xe9\xd6\xa4\xca\xa7\xb0\xdc\xa3\xba";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded, as a page reads its query; every other byte, GBK
// included, as it came.
std::string PercentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there, so "%4" at the end and "%zz" are copied as they came. "%7C" gives
    // 7 * 16 + 12 = 124, which is "|". Decoded bytes are not read again: "%257C" becomes "%7C".
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// httplib ignores a stop() that comes before its loop runs.
void WaitUntilRunning(const httplib::Server& server) {
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

MerchantServer::MerchantServer(X509* cert, EVP_PKEY* key, std::string keyFile)
    : http_(std::make_unique<httplib::Server>()),
      https_(std::make_unique<httplib::SSLServer>(cert, key)),
      httpPort_(0),
      httpsPort_(0),
      keyFile_(std::move(keyFile)),
      stopping_(false),
      requests_(kMaxRecordedRequests, kMaxRecordedBytes) {
  if (!https_->is_valid()) throw std::runtime_error("cannot set up TLS for the merchant server");
  // The pattern takes every path, so that requests answered with 404 reach the record too.
  http_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Handle("http", req, res);
  });
  https_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Handle("https", req, res);
  });
}

MerchantServer::~MerchantServer() { Stop(); }

void MerchantServer::Start(const std::string& host, int httpPort, int httpsPort) {
  auto bind = [&host](httplib::Server& server, int port) {
    const int bound =
        port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    // Port 0 yields the number the system picked, a fixed port yields itself, and a failure is -1.
    if (bound <= 0) {
      throw std::runtime_error("cannot listen on " + host + " port " + std::to_string(port));
    }
    return bound;
  };
  // Both ports are bound before either thread starts, so a bind that throws leaves no running
  // thread behind.
  httpPort_ = bind(*http_, httpPort);
  httpsPort_ = bind(*https_, httpsPort);
  httpThread_ = std::thread([this] { http_->listen_after_bind(); });
  httpsThread_ = std::thread([this] { https_->listen_after_bind(); });
  WaitUntilRunning(*http_);
  WaitUntilRunning(*https_);
}

void MerchantServer::Stop() {
  {
    // Set under the lock, so that a handler between testing the flag and going to sleep cannot
    // miss the wake-up.
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  stopping_cv_.notify_all();
  // A joined thread is no longer joinable, which lets the destructor call Stop again after an
  // explicit call.
  if (httpThread_.joinable()) {
    http_->stop();
    httpThread_.join();
  }
  if (httpsThread_.joinable()) {
    https_->stop();
    httpsThread_.join();
  }
}

void MerchantServer::Script(const std::string& path, const MerchantAnswer& answer) {
  std::lock_guard<std::mutex> lock(mu_);
  // Replaces an earlier answer for the path and stays in force for every later request of it.
  scripts_[path] = answer;
}

std::vector<MerchantRequest> MerchantServer::Requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_.All();
}

void MerchantServer::Handle(const char* scheme, const httplib::Request& req,
                            httplib::Response& res) {
  MerchantRequest record;
  record.scheme = scheme;
  record.method = req.method;
  record.target = req.target;
  record.line = req.method + " " + req.target + " " + req.version;
  for (const auto& h : req.headers) {
    // httplib files the peer's and its own addresses among the headers.
    if (h.first == "REMOTE_ADDR" || h.first == "REMOTE_PORT" || h.first == "LOCAL_ADDR" ||
        h.first == "LOCAL_PORT") {
      continue;
    }
    record.headers.insert(h);
  }
  // "/gone?x=1" splits into "/gone" and "x=1". Without a "?", q is npos and substr takes the whole
  // target as the path.
  const std::size_t q = req.target.find('?');
  const std::string path = req.target.substr(0, q);
  const std::string query = q == std::string::npos ? "" : req.target.substr(q + 1);

  std::unique_lock<std::mutex> lock(mu_);
  // Counted before the record is moved from on the next statement.
  const std::size_t bytes = record.scheme.size() + record.line.size() + record.method.size() +
                            record.target.size() + HeaderBytes(record.headers);
  requests_.Add(std::move(record), bytes);
  auto script = scripts_.find(path);
  if (script != scripts_.end()) {
    const MerchantAnswer answer = script->second;
    if (answer.never) {
      // The wait gives up mu_, so other requests are still recorded and answered meanwhile.
      stopping_cv_.wait(lock, [this] { return stopping_; });
      res.status = 503;
      return;
    }
    res.status = answer.status;
    if (!answer.location.empty()) res.set_header("Location", answer.location);
    res.set_content(answer.body, kPageType);
    return;
  }
  if (path != kNotifyPath) {
    res.status = 404;
    return;
  }
  // mu_ is still held here, so notifications from both listeners are checked one at a time.
  res.set_content(NotifyPage(CheckNotification(query)), kPageType);
}

int MerchantServer::CheckNotification(const std::string& query) {
  return CheckInfoFromBank(keyFile_.c_str(), PercentDecode(query).c_str());
}

std::string MerchantServer::NotifyPage(int status) {
  const std::string text = status == 0 ? kTrusted : kNotTrusted + std::string(GetLastErr(status));
  return "<html>\n<head><title>recv_notify.asp</title></head>\n<body>\n" + text +
         "\n</body>\n</html>\n";
}

}  // namespace sandbox
