// The HTTP layer against a TLS listener of the test's own on 127.0.0.1 that
// would speak HTTP/2: the layer's exchange stays HTTP/1.1.
#include "platform/inet/inet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "platform/inet/inet_startup.h"
#include "sandbox/testing/pki.h"
#include "sandbox/testing/server_fixture.h"

namespace {

struct CtxDeleter {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
struct SslDeleter {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// Picks "h2" whenever the client offers it, as an HTTP/2 server does, else
// "http/1.1" when offered.
int PreferH2(SSL*, const unsigned char** out, unsigned char* outLength, const unsigned char* in,
             unsigned int inLength, void*) {
  static const unsigned char kPreferred[] = "\x02h2\x08http/1.1";
  unsigned char* chosen = nullptr;
  if (SSL_select_next_proto(&chosen, outLength, kPreferred, sizeof(kPreferred) - 1, in, inLength) !=
      OPENSSL_NPN_NEGOTIATED) {
    return SSL_TLSEXT_ERR_NOACK;
  }
  *out = chosen;
  return SSL_TLSEXT_ERR_OK;
}

// Serves one connection: records the protocol agreed in the handshake and
// the first bytes the client sends, and answers them as HTTP/1.1.
class H2Listener {
 public:
  explicit H2Listener(const sandbox::TestCa& ca) : ctx_(SSL_CTX_new(TLS_server_method())) {
    const sandbox::Credentials credentials = ca.Issue("127.0.0.1");
    SSL_CTX_use_certificate(ctx_.get(), credentials.cert.get());
    SSL_CTX_use_PrivateKey(ctx_.get(), credentials.key.get());
    SSL_CTX_set_alpn_select_cb(ctx_.get(), PreferH2, nullptr);
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(addr);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    listen(fd_, 4);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~H2Listener() {
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }

  std::uint16_t port() const { return port_; }
  std::string Protocol() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return protocol_;
  }
  std::string Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  void Serve() {
    const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    std::unique_ptr<SSL, SslDeleter> ssl(SSL_new(ctx_.get()));
    SSL_set_fd(ssl.get(), peer);
    if (SSL_accept(ssl.get()) == 1) {
      const unsigned char* agreed = nullptr;
      unsigned int agreedLength = 0;
      SSL_get0_alpn_selected(ssl.get(), &agreed, &agreedLength);
      std::string got;
      char buffer[4096];
      while (got.find("\r\n\r\n") == std::string::npos && got.size() < sizeof(buffer) * 4) {
        const int n = SSL_read(ssl.get(), buffer, sizeof(buffer));
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        protocol_.assign(reinterpret_cast<const char*>(agreed), agreedLength);
        received_ = got;
      }
      const std::string answer =
          "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nY,1";
      SSL_write(ssl.get(), answer.data(), static_cast<int>(answer.size()));
      SSL_shutdown(ssl.get());
    }
    close(peer);
  }

  std::unique_ptr<SSL_CTX, CtxDeleter> ctx_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::string protocol_;
  std::string received_;
  std::thread thread_;
};

class InetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(inet::Startup()); }
  static void TearDownTestSuite() { inet::Cleanup(); }
};

TEST_F(InetTest, ServerOfferingHttp2GetsAnHttp11Request) {
  const sandbox::TestCa ca;
  char caFile[] = "/tmp/inet-test-ca-XXXXXX";
  const int fd = mkstemp(caFile);
  ASSERT_GE(fd, 0);
  close(fd);
  ca.WriteCert(caFile);
  const sandbox::EnvironmentSetting trust("SSL_CERT_FILE", caFile);

  inet::TlsCache cache;
  for (inet::TlsCache* tls : {static_cast<inet::TlsCache*>(nullptr), &cache}) {
    H2Listener listener(ca);
    inet::SessionOptions options;
    options.agent = "inet_test";
    options.access = inet::AccessType::kDirect;
    options.tls = tls;
    const inet::Session session(options);
    const inet::Connection connection(session, "127.0.0.1", listener.port());
    inet::Request request(connection, "POST", "Corvina/BaseHttp.dll?DirectEnter",
                          inet::kFlagSecure);
    EXPECT_NO_THROW(request.Send(""));
    EXPECT_EQ(listener.Protocol(), "http/1.1");
    EXPECT_EQ(request.StatusCode(), 200);
    char answer[8] = {};
    EXPECT_EQ(request.Read(answer, sizeof(answer)), 3u);
    EXPECT_STREQ(answer, "Y,1");
    EXPECT_EQ(listener.Received().rfind("POST /Corvina/BaseHttp.dll?DirectEnter HTTP/1.1\r\n", 0),
              0u)
        << listener.Received();
  }
  unlink(caFile);
}

}  // namespace
