// An HTTP listener on port 80 of a loopback address of its own, or HTTPS on
// port 443, for tests of what goes over the wire: it keeps each request's
// head exactly as it arrived and answers with a fixed head followed by a
// fixed body, by a body that never ends, or by one that trickles in a byte
// at a time.
#ifndef SANDBOX_TESTING_RAW_LISTENER_H_
#define SANDBOX_TESTING_RAW_LISTENER_H_

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/testing/pki.h"

namespace sandbox {

class RawListener {
 public:
  struct Answer {
    // Sent as it is: normally the status line and headers, each line ended
    // by "\r\n", blank line included; a head cut short is sent cut short.
    std::string head;
    std::string body;
    bool endless = false;  // the body repeated until the peer goes away
    // When set, the body goes out one byte at a time, this long apart.
    std::chrono::milliseconds drip{0};
  };

  // Listens on port 80 at once; throws std::runtime_error when it cannot.
  explicit RawListener(Answer answer);
  // Listens on port 443 at once and speaks TLS, with a certificate for
  // host() that ca issues; throws std::runtime_error when it cannot.
  RawListener(Answer answer, const TestCa& ca);
  ~RawListener();

  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;

  const std::string& host() const { return host_; }
  // The head of every request so far, up to and including its blank line;
  // of one with none in its first 64 KiB, those 64 KiB.
  std::vector<std::string> Heads() const;

 private:
  struct CtxDeleter {
    void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
  };
  class Peer;

  RawListener(Answer answer, int port, const TestCa* ca);
  void Run();
  void Serve(Peer& peer);
  // Sends the body; false when the peer went away or the listener stops.
  bool SendBody(Peer& peer);

  const Answer answer_;
  std::unique_ptr<SSL_CTX, CtxDeleter> tls_;  // null: plain HTTP
  std::string host_;
  int fd_ = -1;
  bool stopping_ = false;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

}  // namespace sandbox

#endif  // SANDBOX_TESTING_RAW_LISTENER_H_
