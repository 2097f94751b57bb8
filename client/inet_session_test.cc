// The command transport against the stand-in payment server over real TLS.
#include "client/inet_session.h"

#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "sandbox/testing/server_fixture.h"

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
  setenv("https_proxy", proxy.c_str(), 1);
  unsetenv("NO_PROXY");
  unsetenv("no_proxy");
  std::string response;
  EXPECT_EQ(Post("127.0.0.1", PortText(), "a=1", response), 0);
  EXPECT_TRUE(server_->Requests().empty());

  // Hosts the environment exempts are reached directly.
  setenv("no_proxy", "127.0.0.1", 1);
  EXPECT_EQ(Post("127.0.0.1", PortText(), "a=1", response), 1) << response;
}

TEST_F(InetSessionTest, NoServerGivenFailsAtTheTransport) {
  std::string response;
  EXPECT_EQ(Post("", "443", "", response), 0);
  EXPECT_FALSE(response.empty());
}

}  // namespace
}  // namespace melvane
