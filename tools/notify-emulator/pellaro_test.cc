// The notification emulator's dialog, driven offscreen against the stand-in
// merchant server on ports 80 and 443 of a loopback address of its own.
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "http_sender.h"
#include "sandbox/merchant-server/merchant_fixture.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/loopback.h"
#include "sandbox/testing/raw_listener.h"
#include "sandbox/testing/server_fixture.h"
#include "texts.h"
#include "tools/common/gbk_text.h"
#include "tools/common/sample_notification.h"
#include "tools/common/testing/dialog_testing.h"
#include "tools/notify-emulator/pellaro_dialog.h"

namespace {

using tools::FromGbk;
using tools::testing::SaveScreenshot;
using tools::testing::TabChain;

// The array is constant-initialized, so this copy does not depend on the order in which the source
// files' globals are set up.
const std::string kSample = tools::kSampleNotification;
// The stand-in's page for a notification that checks.
const std::string kTrustedPage = sandbox::MerchantServer::NotifyPage(0);
// "发送失败，错误原因："
const std::string kFailed =
    "\xb7\xa2\xcb\xcd\xca\xa7\xb0\xdc\xa3\xac\xb4\xed\xce\xf3\xd4\xad\xd2\xf2\xa3\xba";
// "发送失败，错误原因：异常：("
const std::string kFailedException = kFailed + "\xd2\xec\xb3\xa3\xa3\xba(";

// Every occurrence of "HOST" in text replaced by host.
std::string WithHost(std::string text, const std::string& host) {
  // The search starts again from the front after each replacement, so host itself must not contain
  // "HOST", or the loop would not end. The match is case-sensitive.
  for (std::size_t at; (at = text.find("HOST")) != std::string::npos;) text.replace(at, 4, host);
  return text;
}

// compare() clamps the count to the text's length, so a text shorter than prefix simply compares
// unequal.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The size test has to come first: for a text shorter than suffix the subtraction would wrap round
// and compare() would throw.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// GoogleTest builds a new fixture for each test, so each starts with a fresh dialog showing the
// sample URL. A test that needs the merchant server calls StartServer first and then addresses it
// by host_; others bring their own RawListener or a host where nothing listens.
class PellaroTest : public sandbox::MerchantServerTest {
 protected:
  // Shown with show() and not exec(), so control stays with the test body, which sends the input
  // itself.
  void SetUp() override { dialog_.show(); }

  // Types url (GBK) into the URL field and clicks the send button.
  void Send(const std::string& url) {
    dialog_.m_editUrl->setText(FromGbk(url));
    // The button's signal is connected directly to OnSend on the same thread, so the send has
    // finished and both fields are filled when mouseClick returns. Tests read Result() and Page()
    // straight after, without waiting.
    QTest::mouseClick(dialog_.m_buttonSend, Qt::LeftButton);
  }
  // The two fields as the dialog shows them, back in GBK.
  std::string Result() const { return tools::ToGbk(dialog_.m_editResult->toPlainText()); }
  // Left as QString: a trip back through GBK would turn U+FFFD into "?" and hide a byte that
  // failed to decode.
  QString Page() const { return dialog_.m_editPage->toPlainText(); }

  CPellaroDlg dialog_;
};

TEST_F(PellaroTest, StartsWithTheSampleUrl) {
  EXPECT_EQ(dialog_.windowTitle(), QString::fromUtf8("模拟服务器通知"));
  EXPECT_EQ(dialog_.m_editUrl->text(), FromGbk("http://127.0.0.1/recv_notify.asp?" + kSample));
  EXPECT_EQ(dialog_.m_buttonSend->text(), QString::fromUtf8("发送"));
  EXPECT_EQ(dialog_.m_buttonClose->text(), QString::fromUtf8("关闭"));
  EXPECT_TRUE(dialog_.m_buttonSend->isDefault());
  EXPECT_TRUE(dialog_.m_editResult->isReadOnly());
  EXPECT_TRUE(dialog_.m_editPage->isReadOnly());
  // The page field has a horizontal scroll bar in the template and so does not wrap; the outcome
  // field has none and wraps at its width.
  EXPECT_EQ(dialog_.m_editPage->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(dialog_.m_editResult->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  // The order is that of the template's entries, with the static labels left out as they take no
  // focus.
  const std::vector<std::string> chain = {"IDC_URL", "IDOK", "IDCANCEL", "IDC_RESULT", "IDC_PAGE"};
  EXPECT_EQ(TabChain(dialog_), chain);
  SaveScreenshot(&dialog_, "pellaro-dialog");
}

TEST_F(PellaroTest, SampleDeliveredOverHttpAndHttps) {
  StartServer(SHIPPED_PUBLIC_KEY);
  const std::string object = "/recv_notify.asp?" + kSample;
  for (const std::string scheme : {"http", "https"}) {
    Send(scheme + "://" + host_ + object);
    EXPECT_EQ(Result(), pellaro::texts::kSent) << scheme;
    EXPECT_EQ(Page(), FromGbk(kTrustedPage)) << scheme;

    const auto requests = server_->Requests();
    // Must be an ASSERT: back() on an empty list is undefined, so the test has to stop here when
    // nothing arrived.
    ASSERT_FALSE(requests.empty());
    const sandbox::MerchantRequest& got = requests.back();
    EXPECT_EQ(got.scheme, scheme);
    EXPECT_EQ(got.line, "GET " + object + " HTTP/1.1");
    ASSERT_EQ(got.headers.count("User-Agent"), 1u);
    // The header's value is put back into a full line, name and line end included, to compare it
    // with the constant that SendGet passes on.
    EXPECT_EQ("User-Agent: " + got.headers.find("User-Agent")->second + "\r\n",
              pellaro::kUserAgentLine);
    // A GET without a body must not announce a length.
    EXPECT_EQ(got.headers.count("Content-Length"), 0u);
  }
  SaveScreenshot(&dialog_, "pellaro-sent");
}

// The URL's rules in their order, through the dialog. An expected scheme of
// "" means nothing may reach the server.
TEST_F(PellaroTest, UrlRules) {
  StartServer(SHIPPED_PUBLIC_KEY);
  // Each path answers with a body of its own, so the page field tells which path was really asked
  // for.
  server_->Script("/", {200, "root", "", false});
  server_->Script("/time:now", {200, "colon", "", false});
  server_->Script("/x", {200, "x", "", false});
  const struct {
    const char* url;
    std::string result;
    const char* page;
    const char* scheme;
    const char* target;
  } cases[] = {
      {"ftp://HOST/x", pellaro::texts::kUrlError, "", "", ""},
      {"://HOST/x", pellaro::texts::kUrlError, "", "", ""},
      {"HOST/x", pellaro::texts::kUrlError, "", "", ""},
      {"file://HOST/x", pellaro::texts::kProtocolError, "", "", ""},
      {"httpx://HOST/x", pellaro::texts::kProtocolError, "", "", ""},
      {"file://HOST:80/x", pellaro::texts::kProtocolError, "", "", ""},
      {"http://HOST:80/x", pellaro::texts::kPortError, "", "", ""},
      {"https://HOST:/x", pellaro::texts::kPortError, "", "", ""},
      {"http://HOST/time:now", pellaro::texts::kSent, "colon", "http", "/time:now"},
      {"Https://HOST/x", pellaro::texts::kSent, "x", "https", "/x"},
      {"HTTP://HOST/x", pellaro::texts::kSent, "x", "http", "/x"},
      {"http://HOST", pellaro::texts::kSent, "root", "http", "/"},
      {"http://HOST/", pellaro::texts::kSent, "root", "http", "/"},
  };
  for (const auto& c : cases) {
    const std::string url = WithHost(c.url, host_);
    // A page left from the case before must not stay.
    dialog_.m_editPage->setPlainText("old page");
    // The server runs through all the rows and its list keeps growing, so each row compares
    // against the count taken just before its send.
    const std::size_t before = server_->Requests().size();
    Send(url);
    EXPECT_EQ(Result(), c.result) << url;
    EXPECT_EQ(Page(), QString(c.page)) << url;
    const auto requests = server_->Requests();
    // For a refused URL the unchanged count shows that the check came before the network, not
    // merely that an error was shown.
    if (*c.scheme == '\0') {
      EXPECT_EQ(requests.size(), before) << url;
    } else {
      // The ASSERT guards the back() calls below and also catches a URL that is sent twice.
      ASSERT_EQ(requests.size(), before + 1) << url;
      EXPECT_EQ(requests.back().scheme, c.scheme) << url;
      EXPECT_EQ(requests.back().target, c.target) << url;
    }
  }
}

// The request as it reaches the wire: the object typed goes on the request
// line byte by byte, with only what a request line cannot carry escaped, and
// the headers are the host and the User-Agent line, no Accept line.
TEST_F(PellaroTest, RequestLineIsTheObjectAsTyped) {
  sandbox::RawListener listener(
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n", "ok"});
  // In "Msg=50%#1" the percent sign stays and "#" becomes "%23", which gives "50%%231". Dot
  // segments are not folded, "%zz" is not repaired, a space becomes "%20" and GBK bytes go out
  // raw. "/twice" gets a second slash because SendGet puts its own "/" before the object.
  const struct {
    const char* object;
    const char* target;
  } cases[] = {
      {"recv_notify.asp?Msg=50%#1", "/recv_notify.asp?Msg=50%%231"},
      {"a/../b/./c/..?x=/../y", "/a/../b/./c/..?x=/../y"},
      {"../../etc/passwd", "/../../etc/passwd"},
      {"pay%41%zz.asp?v=%%&w=%2", "/pay%41%zz.asp?v=%%&w=%2"},
      // "通知.asp?商户=名" in GBK
      {"\xcd\xa8\xd6\xaa.asp?\xc9\xcc\xbb\xa7=\xc3\xfb",
       "/\xcd\xa8\xd6\xaa.asp?\xc9\xcc\xbb\xa7=\xc3\xfb"},
      {"a b?c d#e#f", "/a%20b?c%20d%23e%23f"},
      {"/twice//?", "//twice//?"},
  };
  for (const auto& c : cases) {
    const std::size_t before = listener.Heads().size();
    Send("http://" + listener.host() + "/" + c.object);
    EXPECT_EQ(Result(), pellaro::texts::kSent) << c.object;
    EXPECT_EQ(Page(), QString("ok")) << c.object;
    const std::vector<std::string> heads = listener.Heads();
    ASSERT_EQ(heads.size(), before + 1) << c.object;
    // The whole head is compared up to its closing blank line, so an additional header or a
    // changed order fails too.
    EXPECT_EQ(heads.back(), "GET " + std::string(c.target) + " HTTP/1.1\r\nHost: " +
                                listener.host() + "\r\n" + pellaro::kUserAgentLine + "\r\n")
        << c.object;
  }
}

// A page beyond the limit is cut there with a note below it; one that never
// ends ends there too, so the send and the page stay bounded.
TEST_F(PellaroTest, PageCutAtTheLimitWithANote) {
  // 4096 is hexadecimal 1000, the chunk size written in the chunked row below; the two must change
  // together. 256 such pieces make up kPageLimit, 1048576 bytes.
  const std::string piece(4096, 'x');
  const QString note = FromGbk(pellaro::texts::kPageCut);
  // The last two rows pin the boundary: a page of exactly kPageLimit bytes is whole and gets no
  // note, while one more byte is dropped and the note added.
  const struct {
    const char* name;
    sandbox::RawListener::Answer answer;
    QString page;
  } cases[] = {
      {"endless",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", piece, true},
       QString(pellaro::kPageLimit, 'x') + note},
      {"endless chunked",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1000\r\n" + piece + "\r\n", true},
       QString(pellaro::kPageLimit, 'x') + note},
      {"one byte over",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", std::string(pellaro::kPageLimit + 1, 'y')},
       QString(pellaro::kPageLimit, 'y') + note},
      {"at the limit",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", std::string(pellaro::kPageLimit, 'z')},
       QString(pellaro::kPageLimit, 'z')},
  };
  for (const auto& c : cases) {
    sandbox::RawListener listener(c.answer);
    Send("http://" + listener.host() + "/recv_notify.asp?" + kSample);
    EXPECT_EQ(Result(), pellaro::texts::kSent) << c.name;
    // The sizes are compared first so that a wrong cut shows as two numbers. The texts are then
    // compared inside EXPECT_TRUE, which keeps a mismatch from printing two pages of a million
    // characters.
    EXPECT_EQ(Page().size(), c.page.size()) << c.name;
    EXPECT_TRUE(Page() == c.page) << c.name;
  }
  SaveScreenshot(&dialog_, "pellaro-page-cut");
}

TEST_F(PellaroTest, StatusOtherThan200FailsWithItsNumber) {
  StartServer(SHIPPED_PUBLIC_KEY);
  // 204 is a success in HTTP's terms, but SendGet accepts nothing except 200, so it fails like the
  // others.
  for (int status : {500, 204, 404}) {
    server_->Script("/recv_notify.asp", {status, "not the page", "", false});
    // Old text is planted so that an empty field afterwards proves the send cleared it, and that
    // the body "not the page" was not shown.
    dialog_.m_editPage->setPlainText("old page");
    Send("http://" + host_ + "/recv_notify.asp?" + kSample);
    // "发送HTTP请求遇到错误。错误编号（%d）"
    EXPECT_EQ(Result(), kFailed +
                            "\xb7\xa2\xcb\xcdHTTP\xc7\xeb\xc7\xf3\xd3\xf6\xb5\xbd\xb4\xed\xce\xf3"
                            "\xa1\xa3\xb4\xed\xce\xf3\xb1\xe0\xba\xc5\xa3\xa8" +
                            std::to_string(status) + "\xa3\xa9");
    EXPECT_TRUE(Page().isEmpty()) << status;
  }
  SaveScreenshot(&dialog_, "pellaro-failed");
}

TEST_F(PellaroTest, PageReadInPiecesOf1023BytesEachCutAtAZeroByte) {
  StartServer(SHIPPED_PUBLIC_KEY);
  std::string body;
  // 3500 bytes make three full pieces of 1023, which end at 3069, and a last one of 431.
  for (int i = 0; i < 3500; ++i) body += static_cast<char>('a' + i % 26);
  std::string withZeros = body;
  // The three zeros fall in different places: inside the first piece, 400 bytes into the second,
  // and on the first byte of the third, since 2 * 1023 = 2046.
  withZeros[100] = '\0';
  withZeros[1023 + 400] = '\0';
  withZeros[2046] = '\0';
  server_->Script("/long", {200, body, "", false});
  server_->Script("/zeros", {200, withZeros, "", false});

  Send("http://" + host_ + "/long");
  // Without zero bytes the pieces join with nothing lost at their borders.
  EXPECT_EQ(Page(), QString::fromStdString(body));
  Send("http://" + host_ + "/zeros");
  EXPECT_EQ(Result(), pellaro::texts::kSent);
  // The first piece keeps its bytes 0 to 99, the second 1023 to 1422, the third nothing, and the
  // fourth, from 3069 on, is whole: 100 + 400 + 431 = 931 bytes. A zero costs the rest of its own
  // piece, not the rest of the page.
  const std::string shown = body.substr(0, 100) + body.substr(1023, 400) + body.substr(3069);
  EXPECT_EQ(Page(), QString::fromStdString(shown));
}

TEST_F(PellaroTest, GbkPageShownAsText) {
  StartServer(SHIPPED_PUBLIC_KEY);
  // "通知已收到" over 1023 bytes of ASCII, so that one character spans two pieces.
  const std::string page = std::string(1022, '.') + "\xcd\xa8\xd6\xaa\xd2\xd1\xca\xd5\xb5\xbd";
  server_->Script("/gbk", {200, page, "", false});
  Send("https://" + host_ + "/gbk");
  // Byte 1022, the last of the first piece, is the character's lead byte and its trail byte opens
  // the second. The text comes out right because the pieces are joined before the conversion;
  // converting each by itself would break this character.
  EXPECT_EQ(Page(), QString(1022, '.') + QString::fromUtf8("通知已收到"));
}

TEST_F(PellaroTest, AnswerThatNeverComesTimesOutAfterAboutThreeSeconds) {
  StartServer(SHIPPED_PUBLIC_KEY);
  server_->Script("/recv_notify.asp", {200, "", "", true});
  // The steady clock is used because a change of the system time during the wait would spoil a
  // measurement by wall clock.
  const auto start = std::chrono::steady_clock::now();
  Send("http://" + host_ + "/recv_notify.asp?" + kSample);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The lower bound shows that the send really waited. The upper one lies well under the 30
  // seconds allowed for a whole send, so it was the shorter limit that ended this one.
  EXPECT_GE(seconds, 2.5);
  EXPECT_LT(seconds, 10.0);
  EXPECT_TRUE(StartsWith(Result(), kFailedException)) << Result();
  EXPECT_TRUE(EndsWith(Result(), "), ErrCode: (28)")) << Result();
  EXPECT_TRUE(Page().isEmpty());
}

// An answer whose header never comes to its end is a failure, whatever its
// status line said: the exception text, and no page.
TEST_F(PellaroTest, AnswerCutInsideItsHeaderFails) {
  // The first head breaks off inside a header's name. The second ends cleanly after the status
  // line but lacks the blank line that closes a header, so a 200 already read must not count as
  // success.
  for (const std::string head : {"HTTP/1.1 200 OK\r\nContent-Ty", "HTTP/1.1 200 OK\r\n"}) {
    sandbox::RawListener listener({head, ""});
    dialog_.m_editPage->setPlainText("old page");
    Send("http://" + listener.host() + "/recv_notify.asp?" + kSample);
    EXPECT_EQ(Result(),
              kFailedException + "transfer closed inside the answer's header), ErrCode: (18)")
        << head;
    EXPECT_TRUE(Page().isEmpty()) << head;
  }
  SaveScreenshot(&dialog_, "pellaro-cut-header");
}

// An answer whose status line is not HTTP's ("HTTP/", a version and a
// three-digit code), also after an interim answer however that ended, whose
// header holds a further line that starts with "HTTP/", or whose header gives
// its body two lengths, a length that is not 1 to 18 digits or a length
// beside a Transfer-Encoding, fails with the exception text and no page, over
// HTTP and HTTPS; a redirect in such an answer is not followed. "HOST" in a
// head is a second listener.
TEST_F(PellaroTest, MalformedStatusLineOrBodyLengthFails) {
  // The expected texts are spelled out in full because all five share one error number; the
  // message alone tells which rule refused the answer.
  const std::string badStatus =
      kFailedException + "invalid status line in the answer), ErrCode: (8)";
  const std::string twoLengths =
      kFailedException + "conflicting Content-Length values in the answer), ErrCode: (8)";
  const std::string statusInHeader =
      kFailedException + "status line inside the answer's header), ErrCode: (8)";
  const std::string badLength =
      kFailedException + "invalid Content-Length value in the answer), ErrCode: (8)";
  const std::string twoFramings =
      kFailedException + "both Transfer-Encoding and Content-Length in the answer), ErrCode: (8)";
  // One chunk of four bytes and the closing chunk of size zero, so the framing itself is valid and
  // the row with a length beside it can fail for that length alone.
  const std::string chunked = "4\r\nokok\r\n0\r\n\r\n";
  // A row that gives no body gets "okok". The well-formed row with Content-Length 2 therefore
  // shows "ok": the length decides where the page ends. 2^63 has 19 digits, one more than the 18
  // accepted. The three well-formed rows show that the checks let proper answers through.
  const struct {
    const char* name;
    std::string head;
    std::string result;
    const char* page;
    std::string body = "okok";
  } cases[] = {
      {"status line in lower case",
       "http/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\n", badStatus, ""},
      {"status line in mixed case", "Http/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n",
       badStatus, ""},
      {"redirect in lower case",
       "http/1.1 302 Found\r\nLocation: http://HOST/\r\nContent-Length: 2\r\n\r\n", badStatus, ""},
      {"redirect in lower case after a 100 ended by CR CR LF",
       "HTTP/1.1 100 Continue\r\n\r\r\nhttp/1.1 302 Found\r\nLocation: http://HOST/\r\n"
       "Content-Length: 2\r\n\r\n",
       badStatus, ""},
      {"a status line inside the header",
       "HTTP/1.1 200 OK\r\nHTTP/1.1 500 x:\r\nContent-Length: 2\r\n\r\n", statusInHeader, ""},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\n",
       twoLengths, ""},
      {"a length of 2^63", "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n",
       badLength, ""},
      {"a length beside identity",
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: identity\r\n\r\n", twoFramings,
       ""},
      {"a length beside chunks",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", twoFramings,
       "", chunked},
      {"a redirect with a length beside identity",
       "HTTP/1.1 302 Found\r\nLocation: http://HOST/\r\nContent-Length: 100\r\n"
       "Transfer-Encoding: identity\r\n\r\n",
       twoFramings, ""},
      {"well-formed", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", pellaro::texts::kSent, "ok"},
      {"well-formed in chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
       pellaro::texts::kSent, "okok", chunked},
      {"well-formed redirect",
       "HTTP/1.1 302 Found\r\nLocation: http://HOST/\r\nContent-Length: 2\r\n\r\n",
       pellaro::texts::kSent, "next"},
  };
  for (const bool secure : {false, true}) {
    for (const auto& c : cases) {
      const std::string name = std::string(secure ? "https: " : "http: ") + c.name;
      // Made anew for each row, so its count of heads starts at zero, and before the answer,
      // because the answer's Location needs its host.
      sandbox::RawListener next({"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n", "next"});
      const sandbox::RawListener::Answer answer = {WithHost(c.head, next.host()), c.body};
      // The pointer lets one variable hold either kind of listener: given Ca() it serves the HTTPS
      // rows, without it the HTTP ones.
      const auto listener = secure ? std::make_unique<sandbox::RawListener>(answer, Ca())
                                   : std::make_unique<sandbox::RawListener>(answer);
      dialog_.m_editPage->setPlainText("old page");
      Send((secure ? "https://" : "http://") + listener->host() + "/recv_notify.asp?" + kSample);
      EXPECT_EQ(Result(), c.result) << name;
      EXPECT_EQ(Page(), QString(c.page)) << name;
      // A refused redirect must leave this listener untouched; "next" is its own body, so the row
      // that expects that page is the one that must reach it, once.
      EXPECT_EQ(next.Heads().size(), std::string(c.page) == "next" ? 1u : 0u) << name;
    }
  }
}

// A page that drips a byte every half second passes the 3-second idle rule;
// the send still ends after 30 seconds, as timed out. The listener would end
// the page after 40 seconds.
TEST_F(PellaroTest, PageThatTricklesInTimesOutAfterThirtySeconds) {
  // 80 bytes at one per 500 ms would last 40 seconds, longer than the 30 allowed, while the gaps
  // stay far below the 3-second limit on silence.
  sandbox::RawListener listener({"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
                                 std::string(80, '.'), false, std::chrono::milliseconds(500)});
  dialog_.m_editPage->setPlainText("old page");
  const auto start = std::chrono::steady_clock::now();
  Send("http://" + listener.host() + "/recv_notify.asp?" + kSample);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Ending before 40 seconds shows that the sender gave up and did not simply read the page to its
  // end. The number below is the same as for an answer that never comes, so the elapsed time is
  // what tells the two limits apart.
  EXPECT_GE(seconds, 29.0);
  EXPECT_LT(seconds, 40.0);
  EXPECT_TRUE(StartsWith(Result(), kFailedException + "Operation timed out after ")) << Result();
  EXPECT_TRUE(EndsWith(Result(), "), ErrCode: (28)")) << Result();
  // The bytes that did arrive are dropped: a send that fails midway shows no partial page.
  EXPECT_TRUE(Page().isEmpty());
  SaveScreenshot(&dialog_, "pellaro-trickle");
}

// Failures of the HTTP layer: the exception text with its message and number,
// and no request reaches a server.
TEST_F(PellaroTest, LayerFailuresShowTheExceptionText) {
  // The first two rows run a server whose certificate must be refused, for its host name or for
  // its expiry; the third has no server, so the connection itself fails.
  const struct {
    const char* name;
    const char* certHost;  // nullptr: no server at all
    bool expired;
    bool secure;
    int number;
  } cases[] = {
      {"certificate for another host", "merchant.invalid", false, true, 60},
      {"expired certificate", "", true, true, 60},
      {"nothing listening", nullptr, false, false, 7},
  };
  for (const auto& c : cases) {
    std::string host;
    if (c.certHost != nullptr) {
      StartServer(SHIPPED_PUBLIC_KEY, c.certHost, c.expired);
      host = host_;
    } else {
      // Needs a host free on both ports, with nothing there to accept the connection.
      host = sandbox::FreeLoopbackHost({80, 443});
    }
    Send((c.secure ? "https://" : "http://") + host + "/recv_notify.asp?" + kSample);
    EXPECT_TRUE(StartsWith(Result(), kFailedException)) << c.name << ": " << Result();
    EXPECT_TRUE(EndsWith(Result(), "), ErrCode: (" + std::to_string(c.number) + ")"))
        << c.name << ": " << Result();
    EXPECT_TRUE(Page().isEmpty()) << c.name;
    // Null in the row without a server. Where there is one, the empty list shows that the
    // certificate was refused before the notification, with its signature, was sent.
    if (server_) {
      EXPECT_TRUE(server_->Requests().empty()) << c.name;
    }
    // Ends this row's server before the next starts its own, and leaves the pointer null so that
    // the check above does not see a server from an earlier row.
    server_.reset();
  }
}

TEST_F(PellaroTest, RedirectsFollowedFromHttpToHttpsAndBack) {
  StartServer(SHIPPED_PUBLIC_KEY);
  const std::string object = "/recv_notify.asp?" + kSample;
  // Two redirects with different codes, 302 and 301, cross from HTTP to HTTPS and back within one
  // send.
  server_->Script("/to-https", {302, "", "https://" + host_ + "/back", false});
  server_->Script("/back", {301, "", "http://" + host_ + object, false});
  Send("http://" + host_ + "/to-https");
  EXPECT_EQ(Result(), pellaro::texts::kSent);
  EXPECT_EQ(Page(), FromGbk(kTrustedPage));
  const auto requests = server_->Requests();
  // Three requests: the one typed and the two redirect targets. The ASSERT also keeps the indexing
  // below in range.
  ASSERT_EQ(requests.size(), 3u);
  // The layer sends a redirect's bytes beyond ASCII %-escaped; the page
  // reads them back.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"http", "/to-https"}, {"https", "/back"}, {"http", "/recv_notify.asp?Succeed=Y&"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(requests[i].scheme, expected[i].first) << i;
    // Compared by prefix, since the end of the last target holds the escaped Msg; the trusted page
    // checked above already shows that the notification arrived whole.
    EXPECT_TRUE(StartsWith(requests[i].target, expected[i].second)) << requests[i].target;
    EXPECT_EQ(requests[i].method, "GET") << i;
    ASSERT_EQ(requests[i].headers.count("User-Agent"), 1u) << i;
    // Adding the length of "User-Agent: ", 12, steps over the name in the constant, leaving the
    // value and its line end to compare. Redirected requests must carry the line as well.
    EXPECT_EQ(requests[i].headers.find("User-Agent")->second + "\r\n",
              pellaro::kUserAgentLine + std::string("User-Agent: ").size());
  }
}

TEST_F(PellaroTest, RedirectLoopEndsWithAnError) {
  StartServer(SHIPPED_PUBLIC_KEY);
  server_->Script("/loop", {302, "", "http://" + host_ + "/loop", false});
  Send("http://" + host_ + "/loop");
  EXPECT_TRUE(StartsWith(Result(), kFailedException)) << Result();
  EXPECT_TRUE(EndsWith(Result(), "), ErrCode: (47)")) << Result();
  // 31 is the first request and 30 followed redirects; the next redirect is the one refused.
  EXPECT_EQ(server_->Requests().size(), 31u);
}

// A failure text longer than the outcome field's two lines: the user reaches
// its end with the keyboard and the wheel, with no scroll bar shown and the
// field's place and size as they were.
TEST_F(PellaroTest, LongFailureTextReachedByKeysAndWheel) {
  // Taken before the long text is set, to compare at the end.
  const QRect geometry = dialog_.m_editResult->geometry();
  Send("http://" + sandbox::FreeLoopbackHost({80}) + "/recv_notify.asp?" + kSample);
  ASSERT_TRUE(EndsWith(Result(), "), ErrCode: (7)")) << Result();
  QPlainTextEdit* field = dialog_.m_editResult;
  QScrollBar* bar = field->verticalScrollBar();
  // The rest proves nothing unless the text overflows the field, so the test stops here if it
  // fits. The scroll bar object keeps its range and value even while it is hidden.
  ASSERT_GT(bar->maximum(), 0) << "the text fits: nothing to show";
  EXPECT_EQ(bar->value(), 0);

  dialog_.activateWindow();
  // Focus is given in an active window, so the click and keys below depend on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_));
  QWindow* window = dialog_.windowHandle();
  // The events below go to the window, so the point is given in the dialog's coordinates. Qt then
  // finds the widget under it, as with real input, and the click moves the focus by itself.
  const QPoint inField = field->mapTo(&dialog_, field->rect().center());
  QTest::mouseClick(window, Qt::LeftButton, {}, inField);
  ASSERT_TRUE(field->hasFocus());
  QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Scrolling to the bottom is not enough: the caret must also be inside the visible part.
  EXPECT_TRUE(field->viewport()->rect().contains(field->cursorRect()));
  SaveScreenshot(&dialog_, "pellaro-failure-end");
  QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), 0);
  // The caret starts in the first line, so the view follows it down line by line; three steps must
  // bring this text to its end.
  for (int i = 0; i < 3; ++i) QTest::keyClick(window, Qt::Key_Down);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Back to the top, so that the wheel has something to scroll.
  QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);

  // An angle delta of 120 is one notch of a common wheel, and a negative one scrolls down. A
  // single notch has to cover the whole hidden part.
  QWheelEvent down(inField, dialog_.mapToGlobal(inField), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window, &down);
  EXPECT_EQ(bar->value(), bar->maximum());
  QWheelEvent up(inField, dialog_.mapToGlobal(inField), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window, &up);
  EXPECT_EQ(bar->value(), 0);

  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(field->geometry(), geometry);
}

// Direct access: the proxy settings of the environment are not used.
TEST_F(PellaroTest, EnvironmentProxyIsNotUsed) {
  StartServer(SHIPPED_PUBLIC_KEY);
  // The proxy points at a port where nobody listens, so a send that used it would fail, and a
  // successful one shows that it went directly.
  const std::string proxy = "http://127.0.0.1:" + std::to_string(sandbox::ClosedPort());
  // A deque constructs each setting in place and does not move the earlier ones when it grows. The
  // settings last until the test ends, so they cover both sends.
  std::deque<sandbox::EnvironmentSetting> settings;
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    settings.emplace_back(name, proxy.c_str());
  }
  settings.emplace_back("NO_PROXY", nullptr);
  settings.emplace_back("no_proxy", nullptr);
  for (const std::string scheme : {"http", "https"}) {
    Send(scheme + "://" + host_ + "/recv_notify.asp?" + kSample);
    EXPECT_EQ(Result(), pellaro::texts::kSent) << scheme;
  }
}

TEST_F(PellaroTest, EnterSendsAndTheDialogStaysOpenUntilClosed) {
  StartServer(SHIPPED_PUBLIC_KEY);
  dialog_.m_editUrl->setText(FromGbk("http://" + host_ + "/recv_notify.asp?" + kSample));
  // The key goes to the dialog and not to the button, so it works through the default button.
  QTest::keyClick(&dialog_, Qt::Key_Return);
  EXPECT_EQ(Result(), pellaro::texts::kSent);
  // One Enter must give one request, not a second one from another handler.
  EXPECT_EQ(server_->Requests().size(), 1u);
  EXPECT_TRUE(dialog_.isVisible());
  QTest::mouseClick(dialog_.m_buttonClose, Qt::LeftButton);
  EXPECT_FALSE(dialog_.isVisible());
  // Shown again because the close button has hidden it, so that Escape is tested as a second way
  // out.
  dialog_.show();
  QTest::keyClick(&dialog_, Qt::Key_Escape);
  EXPECT_FALSE(dialog_.isVisible());
}

}  // namespace
