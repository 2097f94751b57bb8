// What tests do to the server besides speaking to it: end sessions, script
// answers, read back the requests and the handshakes.
#include <httplib.h>
#include <openssl/ssl.h>

#include <mutex>

#include "sandbox/payment-server/payment_server.h"

namespace sandbox {

void PaymentServer::ExpireSessions() {
  std::lock_guard<std::mutex> lock(mu_);
  sessions_.clear();
}

// Answers for one command queue up in the order they were scripted; the first one creates the
// command's list.
void PaymentServer::Script(const std::string& command, const ScriptedAnswer& answer) {
  std::lock_guard<std::mutex> lock(mu_);
  scripts_[command].push_back(answer);
}

void PaymentServer::ClearScripts() {
  std::lock_guard<std::mutex> lock(mu_);
  scripts_.clear();
}

std::vector<RecordedRequest> PaymentServer::Requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_.All();
}

// Filters in the log itself: going through Requests() would lock mu_ twice on one thread. The
// result is copied before the lock is released.
std::vector<RecordedRequest> PaymentServer::Requests(const std::string& command) const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_.Select([&command](const RecordedRequest& r) { return r.command == command; });
}

void PaymentServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(mu_);
  requests_.Clear();
}

// Reads OpenSSL's own counter on the server's context, without mu_; ClearRequests does not reset
// it, so compare counts before and after a step.
long PaymentServer::Handshakes() const { return SSL_CTX_sess_accept_good(http_->ssl_context()); }

long PaymentServer::ResumedHandshakes() const { return SSL_CTX_sess_hits(http_->ssl_context()); }

}  // namespace sandbox
