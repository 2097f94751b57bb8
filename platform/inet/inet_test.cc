// The HTTP layer against a TLS listener of the test's own on 127.0.0.1 that
// would speak HTTP/2: the layer's exchange stays HTTP/1.1, also through a
// proxy's tunnel; and against plain listeners whose answers are cut short,
// trickle in or are no HTTP answers.
#include "platform/inet/inet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/inet/inet_startup.h"
#include "sandbox/testing/pki.h"
#include "sandbox/testing/raw_listener.h"
#include "sandbox/testing/trusted_ca.h"
#include "sandbox/testing/tunnel_proxy.h"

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

constexpr char kH2ListenerAnswer[] =
    "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nY,1";

// Serves one connection: records the protocol agreed in the handshake and
// the first bytes the client sends, and answers them with answer.
class H2Listener {
 public:
  explicit H2Listener(const sandbox::TestCa& ca, std::string answer = kH2ListenerAnswer)
      : ctx_(SSL_CTX_new(TLS_server_method())), answer_(std::move(answer)) {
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
      SSL_write(ssl.get(), answer_.data(), static_cast<int>(answer_.size()));
      SSL_shutdown(ssl.get());
    }
    close(peer);
  }

  std::unique_ptr<SSL_CTX, CtxDeleter> ctx_;
  const std::string answer_;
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
  const sandbox::TrustedTestCa trust("inet-test");

  inet::TlsCache cache;
  for (inet::TlsCache* tls : {static_cast<inet::TlsCache*>(nullptr), &cache}) {
    H2Listener listener(trust.ca());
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
}

// A GET of "/" on port 80 of the listener, redirects followed; the body
// read into *page. Throws inet::Error.
void Get(const sandbox::RawListener& listener, const inet::SessionOptions& options,
         std::string* page) {
  const inet::Session session(options);
  const inet::Connection connection(session, listener.host(), 80);
  inet::Request request(connection, "GET", "/", inet::kFlagFollowRedirects);
  request.Send("");
  EXPECT_EQ(request.StatusCode(), 200);
  char buffer[64];
  page->clear();
  for (std::size_t n; (n = request.Read(buffer, sizeof(buffer))) > 0;) page->append(buffer, n);
}

inet::SessionOptions Direct() {
  inet::SessionOptions options;
  options.access = inet::AccessType::kDirect;
  return options;
}

// An answer is whole only once its header has come to its end, a line that
// starts with CR or LF; the connection closing before that fails the
// request, whatever came first.
TEST_F(InetTest, AnswerCutInsideItsHeaderFails) {
  const struct {
    const char* name;
    std::string head;
    std::string body;
    bool whole;
  } cases[] = {
      {"inside a header line", "HTTP/1.1 200 OK\r\nContent-Ty", "", false},
      {"after the status line", "HTTP/1.1 200 OK\r\n", "", false},
      {"after a header line", "HTTP/1.1 200 OK\r\nConnection: close\r\n", "", false},
      {"after an interim answer", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", "", false},
      {"in a redirect", "HTTP/1.1 302 Found\r\nLocation: /next\r\n", "", false},
      {"whole, closed after it", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", "", true},
      {"whole, lines ended by LF", "HTTP/1.1 200 OK\nContent-Length: 2\n\n", "ok", true},
      {"whole, ended by CR CR LF", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\r\n", "ok", true},
      {"whole, ended by a line led by CR", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\rX-A: b\r\n",
       "ok", true},
      {"whole, after an interim answer",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", "ok", true},
      {"whole, with trailers", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
       "2\r\nok\r\n0\r\nX-Check: 1\r\n\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sandbox::RawListener listener({c.head, c.body});
    std::string page;
    if (c.whole) {
      EXPECT_NO_THROW(Get(listener, Direct(), &page));
      EXPECT_EQ(page, c.body.empty() ? "" : "ok");
      continue;
    }
    try {
      Get(listener, Direct(), &page);
      ADD_FAILURE() << "taken as an answer";
    } catch (const inet::Error& e) {
      EXPECT_EQ(e.number(), 18) << e.what();
      EXPECT_STREQ(e.what(), "transfer closed inside the answer's header");
    }
  }
}

// A body that trickles in is ended by the whole time-out, with libcurl's own
// time-out, also when the time runs out over several redirects each shorter
// than the bound.
TEST_F(InetTest, WholeTimeoutEndsAnAnswerThatTricklesIn) {
  const std::chrono::milliseconds drip(250);
  const struct {
    const char* name;
    sandbox::RawListener::Answer answer;
  } cases[] = {
      {"one answer",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", std::string(40, 'x'), false, drip}},
      {"redirects",
       {"HTTP/1.1 302 Found\r\nLocation: /again\r\nConnection: close\r\n\r\n", std::string(4, 'x'),
        false, drip}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sandbox::RawListener listener(c.answer);
    inet::SessionOptions options = Direct();
    options.wholeTimeoutMs = 2000;
    std::string page;
    try {
      Get(listener, options, &page);
      ADD_FAILURE() << "ended without a time-out";
    } catch (const inet::Error& e) {
      EXPECT_EQ(e.number(), 28) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("Operation timed out after ", 0), 0u) << e.what();
    }
  }
}

constexpr char kBadStatusLine[] = "invalid status line in the answer";
constexpr char kTwoLengths[] = "conflicting Content-Length values in the answer";
constexpr char kBadLength[] = "invalid Content-Length value in the answer";
constexpr char kTwoFramings[] = "both Transfer-Encoding and Content-Length in the answer";
constexpr char kStatusInHeader[] = "status line inside the answer's header";
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";
// "okok" in chunks, and gzipped.
constexpr char kChunked[] = "4\r\nokok\r\n0\r\n\r\n";
const std::string kGzipped(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xcb\xcf\xce\xcf\x06\x00\x30\xd3\x86\x3e\x04\x00"
    "\x00\x00",
    24);

// A second listener, which a redirect to "NEXT" reaches.
class Next {
 public:
  Next() : listener_({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n", "next"}) {}
  // head with each "NEXT" replaced by the listener's address.
  std::string In(std::string head) const {
    for (std::size_t at; (at = head.find("NEXT")) != std::string::npos;) {
      head.replace(at, 4, listener_.host());
    }
    return head;
  }
  std::size_t Requests() const { return listener_.Heads().size(); }

 private:
  sandbox::RawListener listener_;
};

// A GET of "/" from a listener that answers head and body, redirects
// followed, its page read into *page. Returns the status; throws
// inet::Error.
long Fetch(const std::string& head, const std::string& body, std::string* page) {
  const sandbox::RawListener listener({head, body});
  const inet::Session session(Direct());
  const inet::Connection connection(session, listener.host(), 80);
  inet::Request request(connection, "GET", "/", inet::kFlagFollowRedirects);
  request.Send("");
  page->assign(16, '\0');
  page->resize(request.Read(page->data(), page->size()));
  return request.StatusCode();
}

// An answer whose status line is not HTTP's ("HTTP/", a version and a
// three-digit code), whose header holds a further line that starts with
// "HTTP/", or whose header gives its body two lengths (names and lists in
// any form), a length that is not 1 to 18 digits or a length beside a
// Transfer-Encoding of any kind, fails with number 8, also an interim answer,
// one after an interim answer's header however that ended (at any line led
// by CR or LF), or a redirect, which is then not followed.
TEST_F(InetTest, MalformedStatusLineOrBodyLengthFails) {
  const struct {
    const char* name;
    std::string head;
    const char* error;
    std::string body = "okok";
  } cases[] = {
      {"status line in lower case",
       "http/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\n", kBadStatusLine},
      {"status line in mixed case", "Http/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n",
       kBadStatusLine},
      {"200 in lower case", "http/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", kBadStatusLine},
      {"redirect in lower case",
       "http/1.1 302 Found\r\nLocation: http://NEXT/\r\nContent-Length: 2\r\n\r\n", kBadStatusLine},
      {"interim answer in lower case", "http/1.1 100 Continue\r\n\r\n" + std::string(kOk),
       kBadStatusLine},
      {"lower case after an interim answer",
       "HTTP/1.1 100 Continue\r\n\r\nhttp/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", kBadStatusLine},
      {"lower case after a 100 ended by CR CR LF",
       "HTTP/1.1 100 Continue\r\n\r\r\nhttp/1.1 500 Internal Server Error\r\n"
       "Content-Length: 2\r\n\r\n",
       kBadStatusLine},
      {"no version after a 100 ended by a line led by CR",
       "HTTP/1.1 100 Continue\r\n\rX-A: b\r\nHTTP/x 500 Internal Server Error\r\n"
       "Content-Length: 2\r\n\r\n",
       kBadStatusLine},
      {"no version after a 103 ended by CR CR LF",
       "HTTP/1.1 103 Early Hints\r\nLink: </s>\r\n\r\r\nHTTP/x 500 Internal Server Error\r\n"
       "Content-Length: 2\r\n\r\n",
       kBadStatusLine},
      {"lower case after a 103 ended by a line led by CR",
       "HTTP/1.1 103 Early Hints\r\nLink: </s>\r\n\rX-A: b\r\n"
       "http/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\n",
       kBadStatusLine},
      {"redirect in lower case after a 100 ended by CR CR LF",
       "HTTP/1.1 100 Continue\r\n\r\r\nhttp/1.1 302 Found\r\nLocation: http://NEXT/\r\n"
       "Content-Length: 2\r\n\r\n",
       kBadStatusLine},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\n",
       kTwoLengths},
      {"two lengths, the longer first",
       "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nContent-Length: 2\r\n\r\n", kTwoLengths},
      {"two lengths, names in other cases",
       "HTTP/1.1 200 OK\r\ncontent-length: 2\r\nCONTENT-LENGTH: 4\r\n\r\n", kTwoLengths},
      {"two lengths in one line", "HTTP/1.1 200 OK\r\nContent-Length: 2, 4\r\n\r\n", kTwoLengths},
      {"a list after a length",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2, 4\r\n\r\n", kTwoLengths},
      {"two lengths in a redirect",
       "HTTP/1.1 302 Found\r\nLocation: http://NEXT/\r\nContent-Length: 0\r\n"
       "Content-Length: 4\r\n\r\n",
       kTwoLengths},
      {"a status line inside the header",
       "HTTP/1.1 500 Internal Server Error\r\nHTTP/1.1 200 :\r\nContent-Length: 2\r\n\r\n",
       kStatusInHeader},
      {"a status line inside a redirect's header",
       "HTTP/1.1 302 Found\r\nLocation: http://NEXT/\r\nHTTP/1.1 200 :\r\n"
       "Content-Length: 2\r\n\r\n",
       kStatusInHeader},
      {"a length of 2^63", "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n",
       kBadLength},
      {"a length of 19 digits", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000000\r\n\r\n",
       kBadLength},
      {"a length with a sign", "HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\n", kBadLength},
      {"a length with a word after it", "HTTP/1.1 200 OK\r\nContent-Length: 2 bytes\r\n\r\n",
       kBadLength},
      {"a length beside identity",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: identity\r\n\r\n",
       kTwoFramings},
      {"a length beside an empty Transfer-Encoding",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding:\r\n\r\n", kTwoFramings},
      {"a length beside a blank Transfer-Encoding",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: \t\r\n\r\n", kTwoFramings},
      {"a length beside gzip",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: gzip\r\n\r\n", kTwoFramings,
       kGzipped},
      {"a length beside chunks",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", kTwoFramings,
       kChunked},
      {"a length after chunks, names in lower case",
       "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\ncontent-length: 3\r\n\r\n", kTwoFramings,
       kChunked},
      {"a length beside identity in a redirect",
       "HTTP/1.1 302 Found\r\nLocation: http://NEXT/\r\nContent-Length: 100\r\n"
       "Transfer-Encoding: identity\r\n\r\n",
       kTwoFramings},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Next next;
    std::string page;
    try {
      const long status = Fetch(next.In(c.head), c.body, &page);
      ADD_FAILURE() << "taken as an answer with status " << status << " and page " << page;
    } catch (const inet::Error& e) {
      EXPECT_STREQ(e.what(), c.error);
      EXPECT_EQ(e.number(), 8) << e.what();
    }
    EXPECT_EQ(next.Requests(), 0u);
  }
}

// Well-formed answers keep the status the layer reads, whatever the HTTP
// version; each header (an interim answer's, a redirect's) stands on its
// own, one length given more than once is one length, and a body comes in
// chunks or with a length. A header line that starts with "http/" is no
// status line to libcurl, and stays a header line.
TEST_F(InetTest, WellFormedAnswersKeepTheirStatus) {
  const struct {
    const char* name;
    std::string head;
    long status;
    const char* page;
    std::string body = "okok";
  } cases[] = {
      {"HTTP/1.1", kOk, 200, "ok"},
      {"HTTP/1.0, closed after the body", "HTTP/1.0 200 OK\r\n\r\n", 200, "okok"},
      {"HTTP/2", "HTTP/2 200\r\nContent-Length: 2\r\n\r\n", 200, "ok"},
      {"status 500", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\n", 500, "ok"},
      {"no reason", "HTTP/1.1 404\r\nContent-Length: 2\r\n\r\n", 404, "ok"},
      {"reason run into the code", "HTTP/1.1 200OK\r\nContent-Length: 2\r\n\r\n", 200, "ok"},
      {"interim answers",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s>\r\n\r\n" +
           std::string(kOk),
       200, "ok"},
      {"interim answers ended by CR CR LF and by a line led by CR",
       "HTTP/1.1 100 Continue\r\n\r\r\nHTTP/1.1 103 Early Hints\r\nLink: </s>\r\n\rX-A: b\r\n" +
           std::string(kOk),
       200, "ok"},
      {"one length repeated",
       "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 02\r\nContent-Length: 2, 2\r\n\r\n",
       200, "ok"},
      {"redirect", "HTTP/1.1 302 Found\r\nLocation: http://NEXT/\r\nContent-Length: 2\r\n\r\n", 200,
       "next"},
      {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", 200, "okok", kChunked},
      {"a length of more than 18 digits, leading zeros aside",
       "HTTP/1.1 200 OK\r\nContent-Length: 0000000000000000000002\r\n\r\n", 200, "ok"},
      {"chunks in an interim answer, a length in the final one",
       "HTTP/1.1 103 Early Hints\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(kOk), 200,
       "ok"},
      {"a header line like a status line in lower case",
       "HTTP/1.1 200 OK\r\nhttp/1.1 500 x:\r\nContent-Length: 2\r\n\r\n", 200, "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Next next;
    std::string page;
    try {
      EXPECT_EQ(Fetch(next.In(c.head), c.body, &page), c.status);
      EXPECT_EQ(page, c.page);
    } catch (const inet::Error& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// A length of 18 digits, the most the layer takes, is left to libcurl, which
// holds the body to it: one cut short fails as cut short.
TEST_F(InetTest, LengthOfEighteenDigitsHoldsTheBodyToIt) {
  std::string page;
  try {
    const long status =
        Fetch("HTTP/1.1 200 OK\r\nContent-Length: 999999999999999999\r\n\r\n", "okok", &page);
    ADD_FAILURE() << "taken as an answer with status " << status << " and page " << page;
  } catch (const inet::Error& e) {
    EXPECT_EQ(e.number(), 18) << e.what();
  }
}

// Through a proxy, the proxy's answer to CONNECT is a header of its own,
// checked as the server's is: its status line must be HTTP's, its length is
// no length of the server's answer, and it ends as the server's does (at any
// line led by CR or LF), after which the server's status line is checked. A
// later line of it that starts with "HTTP/", from which libcurl would take
// the proxy's code, fails the answer; one that starts with "http/" is no
// such line to libcurl, and the proxy's refusal stands.
TEST_F(InetTest, ProxyAnswerIsCheckedApartFromTheServers) {
  const sandbox::TrustedTestCa trust("inet-test");
  const std::string lowerCase =
      "http/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nY,1";
  const struct {
    const char* name;
    std::string head;
    std::string server;  // the server's answer through the tunnel
    const char* error;   // null: the request passes
    int number;
  } cases[] = {
      {"HTTP/1.1", "HTTP/1.1 200 Connection established\r\n\r\n", kH2ListenerAnswer, nullptr, 0},
      {"HTTP/1.0 with a length of its own",
       "HTTP/1.0 200 Connection established\r\nContent-Length: 0\r\n\r\n", kH2ListenerAnswer,
       nullptr, 0},
      {"lower case", "http/1.1 200 Connection established\r\n\r\n", kH2ListenerAnswer,
       kBadStatusLine, 8},
      {"ended by CR CR LF", "HTTP/1.1 200 Connection established\r\n\r\r\n", kH2ListenerAnswer,
       nullptr, 0},
      {"ended by CR CR LF, the server's status line in lower case",
       "HTTP/1.1 200 Connection established\r\n\r\r\n", lowerCase, kBadStatusLine, 8},
      {"ended by a line led by CR, the server's status line in lower case",
       "HTTP/1.1 200 Connection established\r\n\rX-A: b\r\n", lowerCase, kBadStatusLine, 8},
      {"refused", "HTTP/1.1 403 Forbidden\r\n\r\n", kH2ListenerAnswer,
       "CONNECT tunnel failed, response 403", 56},
      {"refused, then a status line", "HTTP/1.1 502 Bad Gateway\r\nHTTP/1.1 200 :\r\n\r\n",
       kH2ListenerAnswer, kStatusInHeader, 8},
      {"refused, then a status line with a signed code",
       "HTTP/1.1 407 Proxy Authentication Required\r\nHTTP/1.1 +200 x:\r\n\r\n", kH2ListenerAnswer,
       kStatusInHeader, 8},
      {"refused, then a field and a status line of version 1.99 and code 0200",
       "HTTP/1.1 403 Forbidden\r\nX-A: b\r\nHTTP/1.99 0200 :\r\n\r\n", kH2ListenerAnswer,
       kStatusInHeader, 8},
      {"refused, then a line like a status line in lower case",
       "HTTP/1.1 403 Forbidden\r\nhttp/1.1 200 :\r\n\r\n", kH2ListenerAnswer,
       "CONNECT tunnel failed, response 403", 56},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    H2Listener listener(trust.ca(), c.server);
    const sandbox::TunnelProxy proxy(c.head);
    inet::SessionOptions options;
    options.access = inet::AccessType::kProxy;
    options.proxy = proxy.Address();
    const inet::Session session(options);
    const inet::Connection connection(session, "127.0.0.1", listener.port());
    inet::Request request(connection, "POST", "Corvina/BaseHttp.dll?DirectEnter",
                          inet::kFlagSecure);
    try {
      request.Send("");
      EXPECT_TRUE(c.error == nullptr) << "passed, not with " << c.error;
      EXPECT_EQ(request.StatusCode(), 200);
      char answer[8] = {};
      EXPECT_EQ(request.Read(answer, sizeof(answer)), 3u);
      EXPECT_STREQ(answer, "Y,1");
    } catch (const inet::Error& e) {
      EXPECT_STREQ(e.what(), c.error);
      EXPECT_EQ(e.number(), c.number);
    }
    const std::vector<std::string> heads = proxy.Heads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].rfind("CONNECT 127.0.0.1:" + std::to_string(listener.port()) + " ", 0), 0u)
        << heads[0];
  }
}

}  // namespace
