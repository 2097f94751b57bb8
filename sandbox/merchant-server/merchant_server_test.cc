// The stand-in merchant server, spoken to over the project's HTTP layer.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/inet/inet.h"
#include "sandbox/merchant-server/merchant_fixture.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/server_fixture.h"
#include "sandbox/testing/test_keys.h"

namespace sandbox {
namespace {

using sandbox::kSampleNotificationData;
using sandbox::TempDir;
using sandbox::TestKeyPair;

// "验证失败：" in GBK.
constexpr char kNotTrusted[] = "\xd1\xe9\xd6\xa4\xca\xa7\xb0\xdc\xa3\xba";

struct Answer {
  long status;
  std::string body;
};

// The object is named without its leading slash: "gone" reaches the server as "/gone". The secure
// flag alone decides which of the server's two listeners is asked.
Answer Get(const std::string& host, bool secure, const std::string& object,
           const std::string& headers = "") {
  inet::SessionOptions options;
  options.access = inet::AccessType::kDirect;
  inet::Session session(options);
  inet::Connection connection(session, host, 0);
  inet::Request request(connection, "GET", object, secure ? inet::kFlagSecure : 0u);
  request.Send("", headers);
  Answer answer{request.StatusCode(), ""};
  char buffer[4096];
  // Read returns 0 at the end of the body. Appending by length keeps any zero byte in a piece.
  for (std::size_t n; (n = request.Read(buffer, sizeof(buffer))) > 0;)
    answer.body.append(buffer, n);
  return answer;
}

// Every byte outside printable ASCII, and "|", as %XX.
std::string Escaped(const std::string& text) {
  std::string out;
  // Unsigned, because a GBK byte such as 0xD1 would be negative as a signed char: it would print
  // as FFFFFFD1 and be cut to fit hex.
  for (unsigned char c : text) {
    if (c < 0x21 || c > 0x7e || c == '|') {
      // Room for "%", two digits and the closing zero.
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Sends a signed notification as it is, escaped and altered, over both schemes, and compares whole
// pages with those NotifyPage builds for the expected status.
TEST_F(MerchantServerTest, RecvNotifyChecksTheNotificationInItsQuery) {
  TestKeyPair pair(512);
  TempDir dir;
  StartServer(dir.Write("public.key", pair.PublicDer()));
  const std::string signed_ = pair.SignNotification(kSampleNotificationData);
  std::string tampered = signed_;
  // The new amount has the same length, so only the signed content differs. The sample data must
  // contain "12.00", or replace throws.
  tampered.replace(tampered.find("12.00"), 5, "99.00");

  const std::string trustedPage = MerchantServer::NotifyPage(0);
  // 14 is the status expected for a signature that does not match; its text is checked below, so
  // the comparison of pages cannot pass on an empty message.
  const std::string notTrustedPage = MerchantServer::NotifyPage(14);
  EXPECT_NE(trustedPage.find("recv_notify.asp"), std::string::npos);
  EXPECT_NE(notTrustedPage.find(std::string(kNotTrusted) + "This message can NOT be trusted\n"),
            std::string::npos);
  const struct {
    std::string query;
    // A reference to the pages above, which outlive the array.
    const std::string& page;
  } cases[] = {
      {signed_, trustedPage},
      {Escaped(signed_), trustedPage},
      {tampered, notTrustedPage},
  };
  for (bool secure : {false, true}) {
    for (const auto& c : cases) {
      const Answer answer = Get(host_, secure, "recv_notify.asp?" + c.query);
      EXPECT_EQ(answer.status, 200);
      EXPECT_EQ(answer.body, c.page) << c.query;
      // Requests come one after another, so the last record belongs to the answer just read.
      const MerchantRequest last = server_->Requests().back();
      EXPECT_EQ(last.scheme, secure ? "https" : "http");
      // The recorded line holds the query as sent, escapes included; decoding happens only for the
      // check.
      EXPECT_EQ(last.line, "GET /recv_notify.asp?" + c.query + " HTTP/1.1");
    }
  }
}

TEST_F(MerchantServerTest, ScriptedAnswersByPathOverBothSchemes) {
  // No key file is needed, since none of these paths gets as far as the check.
  StartServer("/nonexistent/public.key");
  server_->Script("/gone", {410, "gone", "", false});
  server_->Script("/moved", {302, "", "http://elsewhere.invalid/", false});
  for (bool secure : {false, true}) {
    // Scripts go by path alone, so the query does not keep "/gone" from matching.
    const Answer gone = Get(host_, secure, "gone?x=1");
    EXPECT_EQ(gone.status, 410);
    EXPECT_EQ(gone.body, "gone");
    // The client hands back the redirect itself and does not go on to the other host.
    EXPECT_EQ(Get(host_, secure, "moved").status, 302);
    EXPECT_EQ(Get(host_, secure, "other.asp").status, 404);
  }
  const auto requests = server_->Requests();
  // Three requests over each of two schemes, with the 404s recorded as well; index 5 is therefore
  // the last one over https.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].target, "/gone?x=1");
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[5].scheme, "https");
  EXPECT_EQ(requests[5].target, "/other.asp");
}

// Fills the record past its bound on bytes first and then past its bound on number, checking each
// time that the oldest requests went and the newest stayed.
TEST_F(MerchantServerTest, TheRecordKeepsTheLatestRequestsWithinItsBounds) {
  StartServer("/nonexistent/public.key");
  // 90 headers of 8 KB a request, until twice the bytes of the bound have
  // been sent.
  std::string filler;
  // The 90 lines come to 721,340 bytes: 720,000 of filler and 1,340 of names, separators and line
  // ends.
  for (int h = 0; h < 90; ++h) {
    filler += "X-Filler-" + std::to_string(h) + ": " + std::string(8000, 'f') + "\r\n";
  }
  // The division rounds down before the doubling, so sent is twice the number of whole fillers
  // that fit the bound.
  const std::size_t sent = MerchantServer::kMaxRecordedBytes / filler.size() * 2;
  for (std::size_t i = 0; i < sent; ++i) {
    // The number in the query tells later which requests were kept.
    ASSERT_EQ(Get(host_, false, "big?" + std::to_string(i), filler).status, 404) << i;
  }
  std::vector<MerchantRequest> requests = server_->Requests();
  // Line and headers are only part of what the server counts for a request, so their sum has to
  // stay within the bound too.
  std::size_t texts = 0;
  for (const MerchantRequest& r : requests) {
    texts += r.line.size();
    for (const auto& h : r.headers) texts += h.first.size() + h.second.size();
  }
  EXPECT_LE(texts, MerchantServer::kMaxRecordedBytes);
  // Rules out a record that keeps nothing but the newest request.
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests.back().target, "/big?" + std::to_string(sent - 1));
  EXPECT_EQ(requests.back().headers.count("X-Filler-89"), 1u);
  // The kept requests must be an unbroken run up to the last: with 46 sent and 20 kept, the first
  // is number 26.
  EXPECT_EQ(requests.front().target, "/big?" + std::to_string(sent - requests.size()));

  // Small requests, more than the bound's number of them.
  const std::size_t many = MerchantServer::kMaxRecordedRequests + 3;
  for (std::size_t i = 0; i < many; ++i) {
    ASSERT_EQ(Get(host_, false, "small?" + std::to_string(i)).status, 404) << i;
  }
  requests = server_->Requests();
  ASSERT_EQ(requests.size(), MerchantServer::kMaxRecordedRequests);
  EXPECT_EQ(requests.front().target, "/small?3");
  EXPECT_EQ(requests.back().target, "/small?" + std::to_string(many - 1));
}

// The fixtures' suite set-up and tear-down, called as the test runner calls
// them.
struct MerchantSuite : MerchantServerTest {
  using MerchantServerTest::SetUpTestSuite;
  using MerchantServerTest::TearDownTestSuite;
};
// The using declarations make both functions public here, so that the table below can take their
// addresses.
struct PaymentSuite : PaymentServerTest {
  using PaymentServerTest::SetUpTestSuite;
  using PaymentServerTest::TearDownTestSuite;
};

// The fixtures trust their authority for the suite, keep loopback traffic
// from any proxy, and leave the environment as they found it.
TEST(FixtureEnvironmentTest, SuitesTrustTheirAuthorityAndPutTheEnvironmentBack) {
  const struct {
    const char* name;
    void (*setUp)();
    void (*tearDown)();
  } suites[] = {
      {"merchant", &MerchantSuite::SetUpTestSuite, &MerchantSuite::TearDownTestSuite},
      {"payment", &PaymentSuite::SetUpTestSuite, &PaymentSuite::TearDownTestSuite},
  };
  for (const auto& suite : suites) {
    SCOPED_TRACE(suite.name);
    // A known value to start from, so that putting it back can be told from merely clearing it.
    const EnvironmentSetting certFile("SSL_CERT_FILE", "/etc/ssl/certs/ca-certificates.crt");
    const EnvironmentSetting noProxy("NO_PROXY", nullptr);
    suite.setUp();
    const char* trusted = getenv("SSL_CERT_FILE");
    // Copied, because the pointer from getenv may not survive the change that tearDown makes to
    // the environment.
    const std::string caFile = trusted == nullptr ? "" : trusted;
    EXPECT_NE(caFile, "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(access(caFile.c_str(), R_OK), 0) << caFile;
    const char* noProxyDuring = getenv("NO_PROXY");
    EXPECT_NE(std::string(noProxyDuring == nullptr ? "" : noProxyDuring).find("127.0.0.0/8"),
              std::string::npos);
    suite.tearDown();
    const char* after = getenv("SSL_CERT_FILE");
    EXPECT_EQ(after == nullptr ? std::string() : std::string(after),
              "/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(getenv("NO_PROXY"), nullptr);
    // The authority's file lasts only as long as the suite: readable above, gone here.
    EXPECT_NE(access(caFile.c_str(), F_OK), 0) << caFile;
  }
}

}  // namespace
}  // namespace sandbox
