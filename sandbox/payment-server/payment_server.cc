// The server's life and its connections: TLS, listening, and each request
// recorded, then answered by a scripted answer or by its command.
#include "sandbox/payment-server/payment_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "connection_threads.h"

namespace sandbox {

namespace {

constexpr char kPath[] = "/Corvina/BaseHttp.dll";
constexpr char kContentType[] = "text/plain; charset=GBK";
// Connections the system keeps for the server until it takes them.
constexpr int kListenQueue = 1024;

}  // namespace

PaymentServer::PaymentServer(X509* cert, EVP_PKEY* key)
    : http_(std::make_unique<httplib::SSLServer>(cert, key)),
      port_(0),
      listening_(-1),
      stopping_(false),
      nextUnsettled_(0),
      requests_(kMaxRecordedRequests, kMaxRecordedBytes),
      nextClientNo_(3000000001ULL),
      nextSerial_(std::random_device{}()),
      nextRefundSerial_(900001001ULL) {
  if (!http_->is_valid()) throw std::runtime_error("cannot set up TLS for the payment server");
  // Without it the answer waits behind the session tickets for the client's
  // delayed acknowledgement: some 40 ms per command.
  http_->set_tcp_nodelay(true);
  http_->set_payload_max_length(kMaxBodyBytes);
  // The listening socket is kept so that Start can give it a longer queue of
  // connections than the five httplib asks for: with that, a burst of
  // connections fills the queue and the next client waits a second or more
  // for its connection to be taken.
  http_->set_socket_options([this](int socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    listening_ = socket;
  });
  http_->new_task_queue = [] { return new ConnectionThreads(kMaxConnections); };
  http_->Post(".*",
              [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
}

PaymentServer::~PaymentServer() { Stop(); }

int PaymentServer::Start(const std::string& host, int port) {
  if (port == 0) {
    port_ = http_->bind_to_any_port(host);
  } else {
    port_ = http_->bind_to_port(host, port) ? port : -1;
  }
  if (port_ <= 0) throw std::runtime_error("cannot listen on " + host);
  if (listen(listening_, kListenQueue) != 0) throw std::runtime_error("cannot listen on " + host);
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  // httplib ignores a stop() that comes before its loop runs.
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void PaymentServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  stopping_cv_.notify_all();
  if (thread_.joinable()) {
    http_->stop();
    thread_.join();
  }
}

void PaymentServer::Handle(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest record;
  record.method = req.method;
  record.target = req.target;
  const size_t q = req.target.find('?');
  record.command = q == std::string::npos ? "" : req.target.substr(q + 1);
  for (const auto& h : req.headers) {
    // httplib files the peer's and its own addresses among the headers.
    if (h.first == "REMOTE_ADDR" || h.first == "REMOTE_PORT" || h.first == "LOCAL_ADDR" ||
        h.first == "LOCAL_PORT") {
      continue;
    }
    record.headers.insert(h);
  }
  record.body = req.body;
  const std::string command = record.command;

  std::unique_lock<std::mutex> lock(mu_);
  const size_t bytes = record.method.size() + record.target.size() + record.command.size() +
                       HeaderBytes(record.headers) + record.body.size();
  requests_.Add(std::move(record), bytes);
  if (q == std::string::npos || req.target.substr(0, q) != kPath) {
    res.status = 404;
    return;
  }
  auto script = scripts_.find(command);
  if (script != scripts_.end() && !script->second.empty()) {
    const ScriptedAnswer answer = script->second.front();
    script->second.pop_front();
    stopping_cv_.wait_for(lock, answer.delay, [this] { return stopping_; });
    res.status = answer.status;
    if (answer.drop) {
      // Headers promise a body that never comes: the peer sees the
      // connection close in the middle of the answer.
      res.set_content_provider(answer.body.size() + 1, kContentType,
                               [](size_t, size_t, httplib::DataSink&) { return false; });
    } else {
      res.set_content(answer.body, kContentType);
    }
    return;
  }

  Fields fields;
  std::stringstream pairs(req.body);
  for (std::string pair; std::getline(pairs, pair, '&');) {
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) {
      fields.emplace_back(pair, "");
    } else {
      fields.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
  }
  res.set_content(Answer(command, fields), kContentType);
}

}  // namespace sandbox
