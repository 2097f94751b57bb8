// The stand-in merchant server, spoken to over the project's HTTP layer.
#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "platform/inet/inet.h"
#include "sandbox/merchant-server/merchant_fixture.h"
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

Answer Get(const std::string& host, bool secure, const std::string& object) {
  inet::SessionOptions options;
  options.access = inet::AccessType::kDirect;
  inet::Session session(options);
  inet::Connection connection(session, host, 0);
  inet::Request request(connection, "GET", object, secure ? inet::kFlagSecure : 0u);
  request.Send("");
  Answer answer{request.StatusCode(), ""};
  char buffer[4096];
  for (std::size_t n; (n = request.Read(buffer, sizeof(buffer))) > 0;)
    answer.body.append(buffer, n);
  return answer;
}

// Every byte outside printable ASCII, and "|", as %XX.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x21 || c > 0x7e || c == '|') {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST_F(MerchantServerTest, RecvNotifyChecksTheNotificationInItsQuery) {
  TestKeyPair pair(512);
  TempDir dir;
  StartServer(dir.Write("public.key", pair.PublicDer()));
  const std::string signed_ = pair.SignNotification(kSampleNotificationData);
  std::string tampered = signed_;
  tampered.replace(tampered.find("12.00"), 5, "99.00");

  const std::string trustedPage = MerchantServer::NotifyPage(0);
  const std::string notTrustedPage = MerchantServer::NotifyPage(14);
  EXPECT_NE(trustedPage.find("recv_notify.asp"), std::string::npos);
  EXPECT_NE(notTrustedPage.find(std::string(kNotTrusted) + "This message can NOT be trusted\n"),
            std::string::npos);
  const struct {
    std::string query;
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
      const MerchantRequest last = server_->Requests().back();
      EXPECT_EQ(last.scheme, secure ? "https" : "http");
      EXPECT_EQ(last.line, "GET /recv_notify.asp?" + c.query + " HTTP/1.1");
    }
  }
}

TEST_F(MerchantServerTest, ScriptedAnswersByPathOverBothSchemes) {
  StartServer("/nonexistent/public.key");
  server_->Script("/gone", {410, "gone", "", false});
  server_->Script("/moved", {302, "", "http://elsewhere.invalid/", false});
  for (bool secure : {false, true}) {
    const Answer gone = Get(host_, secure, "gone?x=1");
    EXPECT_EQ(gone.status, 410);
    EXPECT_EQ(gone.body, "gone");
    EXPECT_EQ(Get(host_, secure, "moved").status, 302);
    EXPECT_EQ(Get(host_, secure, "other.asp").status, 404);
  }
  const auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[0].target, "/gone?x=1");
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[5].scheme, "https");
  EXPECT_EQ(requests[5].target, "/other.asp");
}

}  // namespace
}  // namespace sandbox
