// The command transport against the stand-in payment server over real TLS.
#include "inet_session.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "agent.h"
#include "gtest/gtest.h"
#include "sandbox/testing/connection_catcher.h"
#include "sandbox/testing/loopback.h"
#include "sandbox/testing/raw_listener.h"
#include "sandbox/testing/server_fixture.h"
#include "sandbox/testing/test_keys.h"
#include "status.h"
#include "testing/agent_state.h"

namespace melvane {
namespace {

using sandbox::ScriptedAnswer;

constexpr char kObject[] = "Corvina/BaseHttp.dll?DirectQuerySingleOrder";
constexpr char kCommand[] = "DirectQuerySingleOrder";

class InetSessionTest : public sandbox::PaymentServerTest {
 protected:
  int Post(const std::string& host, const std::string& port, const std::string& body,
           std::string& response, const std::string& proxy = "") {
    CInetSession session(proxy, port, 1);
    return session.PostCommand(host, kObject, body, response);
  }
};

std::string LongAnswer() {
  std::string text = "Y\n";
  for (int i = 0; text.size() < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

// 1023 bytes with a zero byte at index 10, then a second chunk.
std::string ZeroInFirstChunk() {
  std::string text(1023, 'a');
  text[10] = '\0';
  return text + "tail";
}

struct ScriptCase {
  const char* name;
  ScriptedAnswer answer;
  int result;
  std::string response;  // empty: any non-empty transport text
};

TEST_F(InetSessionTest, ScriptedAnswers) {
  const std::vector<ScriptCase> cases = {
      {"ok", {"Y\nabc", 200, {}, false}, 1, "Y\nabc"},
      {"empty body", {"", 200, {}, false}, 1, ""},
      {"longer than one chunk", {LongAnswer(), 200, {}, false}, 1, LongAnswer()},
      {"exactly one chunk", {std::string(1023, 'x'), 200, {}, false}, 1, std::string(1023, 'x')},
      {"zero byte ends what is kept of its chunk",
       {std::string("Y\nab\0cd", 7), 200, {}, false},
       1,
       "Y\nab"},
      {"zero byte spares the next chunk",
       {ZeroInFirstChunk(), 200, {}, false},
       1,
       std::string(10, 'a') + "tail"},
      {"GBK bytes", {"N\xb6\xa9\xb5\xa5\n", 200, {}, false}, 1, "N\xb6\xa9\xb5\xa5\n"},
      {"status 500", {"Y\nignored", 500, {}, false}, 0, "Request Failured with code: 500"},
      {"status 404", {"", 404, {}, false}, 0, "Request Failured with code: 404"},
      {"slow answer", {"Y\nlate", 200, std::chrono::milliseconds(300), false}, 1, "Y\nlate"},
      {"dropped connection", {"Y\nnever", 200, {}, true}, 0, ""},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_->Script(kCommand, c.answer);
    std::string response = "stale";
    EXPECT_EQ(Post("127.0.0.1", PortText(), "a=1", response), c.result);
    if (c.response.empty() && c.result == 0) {
      EXPECT_FALSE(response.empty());
      EXPECT_LE(response.size(), 127u);
      EXPECT_NE(response.find("Request Failured"), 0u) << response;
    } else {
      EXPECT_EQ(response, c.response);
    }
  }
}

TEST_F(InetSessionTest, SendsThePostAsGivenWithNoHeadersOfItsOwn) {
  const std::string body = "CoNo=0000549999&Desc=\xbf\xcd\xbb\xa7\xcd\xcb\xbb\xf5&x= +%";
  std::string response;
  ASSERT_EQ(Post("127.0.0.1", PortText(), body, response), 1);

  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  const sandbox::RecordedRequest& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, std::string("/") + kObject);
  EXPECT_EQ(r.body, body);
  EXPECT_EQ(r.headers.count("Content-Type"), 0u);
  EXPECT_EQ(r.headers.count("Expect"), 0u);
  ASSERT_EQ(r.headers.count("User-Agent"), 1u);
  EXPECT_EQ(r.headers.find("User-Agent")->second, "Melvane");
  EXPECT_EQ(r.headers.find("Content-Length")->second, std::to_string(body.size()));
}

TEST_F(InetSessionTest, EmptyBodyIsSentWithLengthZero) {
  std::string response;
  ASSERT_EQ(Post("127.0.0.1", PortText(), "", response), 1);
  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[0].headers.find("Content-Length")->second, "0");
}

TEST_F(InetSessionTest, PortTextIsReadUpToItsFirstNonDigit) {
  std::string response;
  EXPECT_EQ(Post("127.0.0.1", PortText() + "abc", "", response), 1) << response;
}

struct CertCase {
  const char* name;
  const char* certHost;
  bool expired;
  const char* words;  // expected in the layer's text
};

// An answer cut off inside its header is a failure of the exchange, not an
// empty answer with status 200.
TEST_F(InetSessionTest, AnswerCutInsideItsHeaderFails) {
  const sandbox::RawListener listener({"HTTP/1.1 200 OK\r\nContent-Ty", ""});
  CInetSession session("", "80", 0);
  std::string response;
  EXPECT_EQ(session.PostCommand(listener.host(), kObject, "a=1", response), 0);
  EXPECT_EQ(response, "transfer closed inside the answer's header");
  EXPECT_EQ(listener.Heads().size(), 1u);
}

// Over TLS, an answer whose status line is not HTTP's ("HTTP/", a version and a
// three-digit code), also after an interim answer however that ended, whose
// header holds a further line that starts with "HTTP/", or whose header gives
// its body two lengths, a length that is not 1 to 18 digits or a length beside
// a Transfer-Encoding, fails the logon's first step at the transport, with the
// layer's text as the detail, however well its body would log on; a status the
// layer reads keeps its own failure, and a well-formed answer logs on.
TEST_F(InetSessionTest, LogonFailsOnAMalformedStatusLineOrBodyLength) {
  const std::string body = "Y\nC77\nS88\n";
  // The header's lines, a length that fits the body, the header's end and
  // the body.
  const auto fitted = [&body](const std::string& lines) {
    return lines + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string gzipped(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x8b\xe4\x72\x36\x37\xe7\x0a\xb6\xb0\xe0\x02\x00"
      "\x8d\x7f\x36\xae\x0a\x00\x00\x00",
      30);  // the body gzipped
  const std::string chunked = "a\r\n" + body + "\r\n0\r\n\r\n";
  const struct {
    const char* name;
    std::string answer;  // the whole answer, the server closing after it
    int status;
    const char* detail;  // after "Communication failed: "
  } cases[] = {
      {"status line in lower case", fitted("http/1.1 500 Internal Server Error\r\n"),
       kCommunicationFailed, "invalid status line in the answer"},
      {"status line in mixed case", fitted("Http/1.1 404 Not Found\r\n"), kCommunicationFailed,
       "invalid status line in the answer"},
      {"lower case after a 100 ended by CR CR LF",
       fitted("HTTP/1.1 100 Continue\r\n\r\r\nhttp/1.1 500 Internal Server Error\r\n"),
       kCommunicationFailed, "invalid status line in the answer"},
      {"a status line inside the header", fitted("HTTP/1.1 200 OK\r\nHTTP/1.1 500 x:\r\n"),
       kCommunicationFailed, "status line inside the answer's header"},
      {"two lengths", fitted("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"), kCommunicationFailed,
       "conflicting Content-Length values in the answer"},
      {"a length of 2^63", "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n" + body,
       kCommunicationFailed, "invalid Content-Length value in the answer"},
      {"a length beside identity",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: identity\r\n\r\n" + body,
       kCommunicationFailed, "both Transfer-Encoding and Content-Length in the answer"},
      {"a length beside an empty Transfer-Encoding",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding:\r\n\r\n" + body,
       kCommunicationFailed, "both Transfer-Encoding and Content-Length in the answer"},
      {"a length beside gzip",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: gzip\r\n\r\n" + gzipped,
       kCommunicationFailed, "both Transfer-Encoding and Content-Length in the answer"},
      {"a length beside chunks",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked,
       kCommunicationFailed, "both Transfer-Encoding and Content-Length in the answer"},
      {"status 500", fitted("HTTP/1.1 500 Internal Server Error\r\n"), kCommunicationFailed,
       "Request Failured with code: 500"},
      {"well-formed", fitted("HTTP/1.1 200 OK\r\n"), kSuccess, nullptr},
      {"well-formed in chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked,
       kSuccess, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const sandbox::RawListener listener({c.answer, ""}, Ca());
    CAgent agent;
    ASSERT_EQ(agent.SetOptions(listener.host().c_str(), "443", ""), kSuccess);
    EXPECT_EQ(agent.LoginC("0755", "0000549999", "888888"), c.status);
    if (c.detail != nullptr) {
      EXPECT_EQ(agent.GetLastErr(c.status), "Communication failed: " + std::string(c.detail));
      EXPECT_EQ(listener.Heads().size(), 1u);
    } else {
      EXPECT_EQ(listener.Heads().size(), 2u);
    }
  }
}

TEST_F(InetSessionTest, UntrustedCertificatesFailBeforeAnythingIsSent) {
  const std::vector<CertCase> cases = {
      {"another host", "127.0.0.2", false, "certificate"},
      {"expired", "127.0.0.1", true, "expired"},
  };
  for (const CertCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto other = StartServer("127.0.0.1", c.expired, c.certHost);
    std::string response;
    EXPECT_EQ(Post("127.0.0.1", std::to_string(other->port()), "a=1", response), 0);
    EXPECT_NE(response.find(c.words), std::string::npos) << response;
    EXPECT_LE(response.size(), 127u);
    EXPECT_TRUE(other->Requests().empty());
  }
}

TEST_F(InetSessionTest, ClosedPortFailsWithTheLayersText) {
  std::string response;
  EXPECT_EQ(Post("127.0.0.1", std::to_string(sandbox::ClosedPort()), "a=1", response), 0);
  EXPECT_FALSE(response.empty());
  EXPECT_LE(response.size(), 127u);
}

TEST_F(InetSessionTest, NamedProxyCarriesEveryRequest) {
  // A proxy that cannot be reached: the request fails although the server is
  // there, and the server never hears of it.
  std::string response;
  const std::string proxy = "127.0.0.1:" + std::to_string(sandbox::ClosedPort());
  EXPECT_EQ(Post("127.0.0.1", PortText(), "a=1", response, proxy), 0);
  EXPECT_FALSE(response.empty());
  EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(InetSessionTest, WithoutProxyTextTheEnvironmentsProxyApplies) {
  const std::string proxy = "http://127.0.0.1:" + std::to_string(sandbox::ClosedPort());
  sandbox::EnvironmentSetting httpsProxy("https_proxy", proxy.c_str());
  sandbox::EnvironmentSetting noProxyUpper("NO_PROXY", nullptr);
  std::string response;
  {
    sandbox::EnvironmentSetting noProxy("no_proxy", nullptr);
    EXPECT_EQ(Post("127.0.0.1", PortText(), "a=1", response), 0);
    EXPECT_TRUE(server_->Requests().empty());
  }
  // Hosts the environment exempts are reached directly.
  sandbox::EnvironmentSetting noProxy("no_proxy", "127.0.0.1");
  EXPECT_EQ(Post("127.0.0.1", PortText(), "a=1", response), 1) << response;
}

TEST_F(InetSessionTest, EmptyHostFailsWithoutSendingAnything) {
  // Named as the proxy (by the text or by the environment), the catcher would
  // see any request that went out.
  sandbox::ConnectionCatcher catcher;
  std::string response;
  EXPECT_EQ(Post("", "443", "", response, catcher.Address()), 0);
  EXPECT_EQ(response, "URL rejected: Bad hostname");
  sandbox::EnvironmentSetting proxy("https_proxy", ("http://" + catcher.Address()).c_str());
  sandbox::EnvironmentSetting noProxy("NO_PROXY", nullptr);
  EXPECT_EQ(Post("", "443", "", response), 0);
  EXPECT_EQ(response, "URL rejected: Bad hostname");
  EXPECT_EQ(catcher.Connections(), 0);
}

TEST_F(InetSessionTest, AgentWithoutOptionsSendsNothing) {
  sandbox::ConnectionCatcher catcher;
  sandbox::EnvironmentSetting proxy("https_proxy", ("http://" + catcher.Address()).c_str());
  sandbox::EnvironmentSetting noProxy("NO_PROXY", nullptr);
  CAgent agent;
  EXPECT_EQ(agent.LoginC("0755", "0000549999", "888888"), kCommunicationFailed);
  EXPECT_STREQ(agent.GetLastErr(kCommunicationFailed),
               "Communication failed: URL rejected: Bad hostname");
  EXPECT_EQ(catcher.Connections(), 0);
}

// Two servers in turn at one address: a good one, then another.
class TlsCacheTest : public InetSessionTest {
 protected:
  void SetUp() override {
    InetSessionTest::SetUp();
    host_ = sandbox::RandomLoopbackHost();
  }
  std::unique_ptr<sandbox::PaymentServer> Serve(int port, bool expired = false,
                                                const std::string& certHost = "") {
    const sandbox::Credentials creds = Ca().Issue(certHost.empty() ? host_ : certHost, expired);
    auto server = std::make_unique<sandbox::PaymentServer>(creds.cert.get(), creds.key.get());
    server->Start(host_, port);
    return server;
  }
  int Post(int port, std::string& response) {
    CInetSession session("", std::to_string(port), 1, &cache_);
    return session.PostCommand(host_, kObject, "a=1", response);
  }

  std::string host_;
  inet::TlsCache cache_;
};

TEST_F(TlsCacheTest, LaterCommandsResumeAndCertificatesAreStillChecked) {
  auto good = Serve(0);
  const int port = good->port();
  std::string response;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Post(port, response), 1) << response;
  EXPECT_EQ(good->Handshakes(), 3);
  EXPECT_EQ(good->ResumedHandshakes(), 2);
  good->Stop();

  // Right after, the same address with a certificate that must not pass:
  // the session offered cannot be resumed by another server, and the full
  // handshake fails.
  const struct {
    const char* name;
    bool expired;
    const char* certHost;
    const char* words;
  } cases[] = {
      {"expired", true, "", "expired"},
      {"another host", false, "127.0.0.2", "certificate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bad = Serve(port, c.expired, c.certHost);
    EXPECT_EQ(Post(port, response), 0);
    EXPECT_NE(response.find(c.words), std::string::npos) << response;
    EXPECT_TRUE(bad->Requests().empty());
    EXPECT_EQ(bad->ResumedHandshakes(), 0);
  }
}

TEST_F(TlsCacheTest, AuthoritiesAreReadAgainWhenTheirFileChanges) {
  auto server = Serve(0);
  const sandbox::TestCa other;
  sandbox::TempDir dir;
  const std::string path = dir.Path("ca.pem");
  Ca().WriteCert(path);
  sandbox::EnvironmentSetting certFile("SSL_CERT_FILE", path.c_str());
  std::string response;
  ASSERT_EQ(Post(server->port(), response), 1) << response;
  ASSERT_EQ(Post(server->port(), response), 1) << response;

  // Another authority put in its place: the server is no longer trusted,
  // and its session is not resumed past the check.
  other.WriteCert(path + ".new");
  ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
  EXPECT_EQ(Post(server->port(), response), 0);
  EXPECT_NE(response.find("certificate"), std::string::npos) << response;
  // Another file named: the same.
  sandbox::EnvironmentSetting otherFile("SSL_CERT_FILE", CaFile().c_str());
  EXPECT_EQ(Post(server->port(), response), 1) << response;
  EXPECT_EQ(server->Requests().size(), 3u);
}

TEST_F(InetSessionTest, SetOptionsForgetsTheSessions) {
  CAgent agent;
  ASSERT_EQ(agent.SetOptions("127.0.0.1", PortText().c_str(), nullptr), kSuccess);
  // DirectEnter makes a full handshake; DirectLogonC resumes its session.
  ASSERT_EQ(agent.LoginC(sandbox::kMerchant.branchId.c_str(), sandbox::kMerchant.coNo.c_str(),
                         sandbox::kMerchant.pwd.c_str()),
            kSuccess)
      << State(agent).lastError;
  EXPECT_EQ(server_->Handshakes(), 2);
  EXPECT_EQ(server_->ResumedHandshakes(), 1);
  ASSERT_EQ(agent.SetOptions("127.0.0.1", PortText().c_str(), nullptr), kSuccess);
  ASSERT_EQ(agent.Logout(), kSuccess) << State(agent).lastError;
  EXPECT_EQ(server_->Handshakes(), 3);
  EXPECT_EQ(server_->ResumedHandshakes(), 1);
}

}  // namespace
}  // namespace melvane
