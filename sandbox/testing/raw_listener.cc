/*
 * Answers each connection with a fixed head and body, whatever the request says, over plain TCP on
 * port 80 or TLS on port 443 of a free loopback address. One thread runs Run, which accepts a
 * connection, wraps it in a Peer and lets Serve read the request head, record it and send the
 * answer. Connections are served one after another. The mutex guards the recorded heads and the
 * stopping flag, and the destructor uses that flag, a notification and a socket shutdown to end
 * the thread before it closes the socket.
 */
#include "sandbox/testing/raw_listener.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

#include "sandbox/testing/loopback.h"
#include "socket_io.h"

namespace sandbox {

namespace {

struct SslDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

}  // namespace

// One accepted connection, plain or over TLS; closed with the object.
class RawListener::Peer {
 public:
  // A null tls leaves the connection plain. When the handshake fails, ssl_ is dropped at once, so
  // the destructor skips SSL_shutdown and only closes the descriptor, which SSL_set_fd leaves in
  // this object's ownership.
  Peer(int fd, SSL_CTX* tls) : fd_(fd) {
    if (tls == nullptr) return;
    ssl_.reset(SSL_new(tls));
    if (ssl_ && SSL_set_fd(ssl_.get(), fd_) == 1 && SSL_accept(ssl_.get()) == 1) return;
    ssl_.reset();
    failed_ = true;
  }
  ~Peer() {
    if (ssl_) SSL_shutdown(ssl_.get());
    close(fd_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Whether the TLS handshake, when there is one, failed.
  bool failed() const { return failed_; }

  // What recv() gives: above 0 the bytes read, else the end.
  long Receive(char* buffer, std::size_t size) {
    if (ssl_) return SSL_read(ssl_.get(), buffer, static_cast<int>(size));
    return static_cast<long>(recv(fd_, buffer, size, 0));
  }

  bool SendAll(const std::string& bytes) {
    // The qualified name is needed: a plain SendAll would find this member and not the socket
    // function.
    if (!ssl_) return sandbox::SendAll(fd_, bytes);
    for (std::size_t sent = 0; sent < bytes.size();) {
      const int n =
          SSL_write(ssl_.get(), bytes.data() + sent, static_cast<int>(bytes.size() - sent));
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  std::unique_ptr<SSL, SslDeleter> ssl_;
  bool failed_ = false;
};

RawListener::RawListener(Answer answer) : RawListener(std::move(answer), 80, nullptr) {}

RawListener::RawListener(Answer answer, const TestCa& ca)
    : RawListener(std::move(answer), 443, &ca) {}

// The order matters: the host is picked first because the certificate is issued for it, and the
// thread starts last because Run uses tls_ and fd_. SSL_CTX keeps its own references to the
// certificate and key, so credentials may go out of scope.
RawListener::RawListener(Answer answer, int port, const TestCa* ca)
    : answer_(std::move(answer)), host_(FreeLoopbackHost({port})) {
  if (ca != nullptr) {
    tls_.reset(SSL_CTX_new(TLS_server_method()));
    const Credentials credentials = ca->Issue(host_);
    if (!tls_ || SSL_CTX_use_certificate(tls_.get(), credentials.cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(tls_.get(), credentials.key.get()) != 1) {
      throw std::runtime_error("cannot set up TLS for " + host_);
    }
  }
  fd_ = ListenOn(host_, port, nullptr);
  thread_ = std::thread([this] { Run(); });
}

RawListener::~RawListener() {
  {
    // Setting the flag under the mutex means SendBody cannot find it false and then miss the
    // notification before it starts to wait.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Ends a drip at once and wakes the accept, which then fails.
  stopped_.notify_all();
  shutdown(fd_, SHUT_RDWR);
  thread_.join();
  close(fd_);
}

std::vector<std::string> RawListener::Heads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

void RawListener::Run() {
  // TLS writes to a peer that went away fail with EPIPE instead of raising
  // SIGPIPE, which is held pending for this thread and dropped with it.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  for (;;) {
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      // A failed accept ends the loop only during shutdown; at other times it is tried again.
      if (stopping_) return;
      continue;
    }
    Peer peer(fd, tls_.get());
    if (!peer.failed()) Serve(peer);
  }
}

void RawListener::Serve(Peer& peer) {
  const Receive receive = [&peer](char* buffer, std::size_t size) {
    return peer.Receive(buffer, size);
  };
  RequestHead read;
  if (!ReadHead(receive, &read)) return;
  {
    // Recorded before a byte of the answer goes out, so a client that has received some of the
    // answer will find its request in Heads().
    std::lock_guard<std::mutex> lock(mutex_);
    heads_.push_back(read.head);
  }
  if (!peer.SendAll(answer_.head)) return;
  // Without endless the body goes out once. With it the body repeats until SendBody returns false,
  // on a failed send or a stop during a drip.
  while (SendBody(peer) && answer_.endless) {
  }
}

bool RawListener::SendBody(Peer& peer) {
  if (answer_.drip.count() == 0) return peer.SendAll(answer_.body);
  for (const char byte : answer_.body) {
    // The wait comes before each byte, so a body of 3 bytes with a drip of 10 ms takes at least 30
    // ms. The mutex is released before sending, so a slow peer does not block Heads() or the
    // destructor's locking.
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopped_.wait_for(lock, answer_.drip, [this] { return stopping_; })) return false;
    lock.unlock();
    if (!peer.SendAll(std::string(1, byte))) return false;
  }
  return true;
}

}  // namespace sandbox
