// The sample bank page in the browser engine: its fields ask for the keyboard
// by the request URL the host will recognise, and it shows what the keyboard
// calls back.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/webengine/engine.h"
#include "platform/webengine/web_page.h"

namespace {

using std::chrono::milliseconds;
using webengine::NavigationType;
using webengine::RunEventLoopUntil;
using webengine::WebPage;

// The limit given to each wait on the event loop in this suite, so a page that does not answer
// fails its test instead of hanging it.
constexpr milliseconds kWait(15000);
const std::string kRequestUrl = "https://bank.test/tovak/keyboard";

// Refuses, and keeps, every keyboard request; lets everything else load.
class HostDelegate : public webengine::WebPageDelegate {
 public:
  bool shouldStartLoadWithRequest(WebPage&, const std::string& url, NavigationType, bool) override {
    // rfind from position 0 can match only at the start, so this is a prefix test. The "?" belongs
    // to the prefix: ".../keyboard?id=a" is refused and kept, while ".../keyboard" or
    // ".../keyboard2?id=a" loads.
    if (url.rfind(kRequestUrl + "?", 0) != 0) return true;
    requests.push_back(url);
    return false;
  }
  void didFinishLoad(WebPage&, bool ok) override { loads.push_back(ok); }

  // Requests are appended and not cleared during a test, which lets Tap notice a new one by the
  // size alone.
  std::vector<std::string> requests;
  // One entry for each finished load, true when it succeeded. The fixture waits for the first, and
  // a later size above 1 would mean that the page had navigated.
  std::vector<bool> loads;
};

// The value of one hexadecimal digit of either case, or -1 for another character, so that a caller
// can test it before using it: 'C' gives 12, 'g' gives -1.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the string and be hexadecimal; otherwise the "%" is copied as it
    // stands, as in "%4" or "%zz". For "%C2" the byte is 12 * 16 + 2 = 194. A "+" is not turned
    // into a space.
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The query items of a request URL, decoded.
std::map<std::string, std::string> QueryOf(const std::string& url) {
  std::map<std::string, std::string> items;
  size_t start = url.find('?');
  while (start != std::string::npos) {
    // `start` stands on the "?" or "&" before an item and `end` on the "&" after it. In
    // "u?id=a&length=6" the first pass has start 1 and end 6 and takes four characters, "id=a";
    // the last item has no "&" after it and runs to the end of the URL.
    const size_t end = url.find('&', start + 1);
    const std::string item =
        url.substr(start + 1, end == std::string::npos ? end : end - start - 1);
    const size_t eq = item.find('=');
    // The item is split before it is decoded, so an encoded "&" or "=" stays inside its value. An
    // item without "=" becomes a name with an empty value, and a repeated name keeps its last
    // value.
    items[PercentDecoded(item.substr(0, eq))] =
        eq == std::string::npos ? "" : PercentDecoded(item.substr(eq + 1));
    start = end;
  }
  return items;
}

class BankPageTest : public testing::Test {
 protected:
  // The delegate is set before the load starts, so the end of the load cannot be missed. A
  // constructor cannot use ASSERT macros, so the result goes into `loaded`, which each test
  // asserts first.
  BankPageTest() : page(webengine::Rect{0, 0, 375, 667}) {
    page.setDelegate(&delegate);
    page.loadUrl("file://" PAGE_DIR "/bank.html");
    // The wait comes first in the condition: back() is reached only once `loads` holds an entry.
    loaded =
        RunEventLoopUntil([&] { return !delegate.loads.empty(); }, kWait) && delegate.loads.back();
  }

  // Turns the asynchronous evaluation into a plain call by running the event loop until the
  // callback has set `done`. A script that yields no value reads as "<no value>", which then shows
  // up in the failed comparison.
  std::string Eval(const std::string& script) {
    bool done = false;
    std::optional<std::string> result;
    page.evaluateJavaScript(script, [&](std::optional<std::string> value) {
      result = std::move(value);
      done = true;
    });
    EXPECT_TRUE(RunEventLoopUntil([&] { return done; }, kWait)) << script;
    return result.value_or("<no value>");
  }

  // Taps the field and returns the keyboard request it makes.
  std::map<std::string, std::string> Tap(const std::string& id) {
    // Counted before the click, so a request left from an earlier tap is not taken for this one.
    // If none comes in time the map is empty, and callers have to check that before at(), which
    // throws for a missing name.
    const size_t before = delegate.requests.size();
    page.evaluateJavaScript("document.getElementById('" + id + "').click()");
    if (!RunEventLoopUntil([&] { return delegate.requests.size() > before; }, kWait)) return {};
    return QueryOf(delegate.requests.back());
  }

  // The field's own row: length, finished flag and encrypted text shown.
  std::string Shown(const std::string& id) {
    // Finds the row through the field's nearest ".field" ancestor and joins its three texts with
    // "|", as in "0|NO|none yet".
    return Eval(
        "(function(r) { return [r.querySelector('.length').textContent,"
        " r.querySelector('.finished').textContent,"
        " r.querySelector('.cipher').textContent].join('|'); })"
        "(document.getElementById('" +
        id + "').closest('.field'))");
  }

  // Declared before the page, so it is destroyed after it; the page is given a bare pointer to it.
  HostDelegate delegate;
  WebPage page;
  bool loaded = false;
};

struct Field {
  std::string id;
  std::string keyboard;
  std::string length;
};

// What each field is expected to ask for. The lengths are strings because they are compared with
// query text.
const Field kFields[] = {
    {"pwd-normal", "normal", "20"},         {"pwd-number", "number", "6"},
    {"pwd-amount", "number_dot", "20"},     {"pwd-identity", "number_x", "18"},
    {"pwd-account", "number_change", "19"},
};

TEST_F(BankPageTest, EveryFieldAsksForItsKeyboard) {
  ASSERT_TRUE(loaded);
  // "\xC2\xB7" is the UTF-8 form of the middle dot, U+00B7.
  EXPECT_EQ(Eval("document.title"), "Sample Bank \xC2\xB7 Online Banking");
  for (const Field& f : kFields) {
    const std::map<std::string, std::string> q = Tap(f.id);
    ASSERT_FALSE(q.empty()) << f.id;
    EXPECT_EQ(q.at("clientno"), "8301527469");
    EXPECT_EQ(q.at("id"), f.id);
    EXPECT_EQ(q.at("password"), "true");
    EXPECT_EQ(q.at("keyboard"), f.keyboard);
    EXPECT_EQ(q.at("length"), f.length);
    // The expected value is read from the page itself, rounded to whole points, so the test does
    // not depend on the exact layout.
    EXPECT_EQ(q.at("pointy"), Eval("String(Math.round(document.getElementById('" + f.id +
                                   "').getBoundingClientRect().top))"));
    EXPECT_EQ(q.at("scrolltop"), "0");
  }
  // The refused requests left the page where it was.
  EXPECT_EQ(Eval("location.protocol"), "file:");
  EXPECT_EQ(delegate.loads.size(), 1u);
}

TEST_F(BankPageTest, AScrolledPageSaysHowFar) {
  ASSERT_TRUE(loaded);
  page.setContentOffset(webengine::Point{0, 300}, false);
  ASSERT_TRUE(RunEventLoopUntil([&] { return page.contentOffset().y == 300; }, kWait));
  // A field 500 points down the page now has its top at 200 in the view, so it should send pointy
  // 200 and scrolltop 300.
  const std::map<std::string, std::string> q = Tap("pwd-account");
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q.at("scrolltop"), "300");
  // pointy is where the field shows now, not where it sits in the page.
  EXPECT_EQ(std::stoi(q.at("pointy")) + 300,
            std::stoi(Eval("String(Math.round(document.getElementById('pwd-account')"
                           ".getBoundingClientRect().top + window.scrollY))")));
}

TEST_F(BankPageTest, ShowsEachCallbackAndTheFieldsState) {
  ASSERT_TRUE(loaded);
  Tap("pwd-number");
  // With the "_" appended below, each text has 172 characters, the size the callback list must
  // report.
  const std::string cipher(171, 'A');
  // Each step closes the isFinished element and opens the length, so the first reads
  // "<isFinished>NO</isFinished><length>1</length>". The last repeats length 2 with YES, as when
  // typing ends without another key.
  for (const char* step :
       {"NO</isFinished><length>1", "NO</isFinished><length>2", "YES</isFinished><length>2"}) {
    page.evaluateJavaScript("TOVAK.qelKeyboard.successCallback(\"pwd-number\", \"<text>" + cipher +
                            "_</text><isFinished>" + step +
                            "</length><isChanged>YES</isChanged>\")");
  }
  EXPECT_EQ(Eval("JSON.stringify(Array.from(document.querySelectorAll('#callbacks li'))"
                 ".map(function(li) { return [li.querySelector('.call-id').textContent,"
                 " li.querySelector('.call-finished').textContent,"
                 " li.querySelector('.call-length').textContent,"
                 " li.querySelector('.call-changed').textContent,"
                 " li.querySelector('.call-text').textContent.length]; }))"),
            "[[\"pwd-number\",\"NO\",\"1\",\"YES\",172],[\"pwd-number\",\"NO\",\"2\",\"YES\",172],"
            "[\"pwd-number\",\"YES\",\"2\",\"YES\",172]]");
  // The list above keeps all three callbacks, while the field's row shows the latest state alone.
  EXPECT_EQ(Shown("pwd-number"), "2|YES|" + cipher + "_");
  // The field holds one star for each character counted: length 2 gives "**".
  EXPECT_EQ(Eval("document.getElementById('pwd-number').value"), "**");

  // An empty text means encryption failed; the page says so.
  page.evaluateJavaScript(
      "TOVAK.qelKeyboard.successCallback(\"pwd-amount\", \"<text></text>"
      "<isFinished>NO</isFinished><length>1</length><isChanged>YES</isChanged>\")");
  EXPECT_EQ(Shown("pwd-amount"), "1|NO|(empty: encryption failed)");
  page.setContentOffset(webengine::Point{0, 330}, false);
  ASSERT_TRUE(RunEventLoopUntil([&] { return page.contentOffset().y == 330; }, kWait));
  // The picture for people to look at: taken once the page has drawn all this.
  page.evaluateJavaScript(
      "window.painted = false; requestAnimationFrame(function() {"
      " requestAnimationFrame(function() { window.painted = true; }); });");
  // The flag is set in the second of two nested animation frames, so the frame after the first
  // callback has had its turn before the picture is taken.
  ASSERT_TRUE(RunEventLoopUntil([&] { return Eval("String(window.painted)") == "true"; }, kWait));
  const std::string path = std::string(BUILD_DIR) + "/bank_page.png";
  EXPECT_TRUE(page.saveImage(path)) << path;

  // A new request starts the field afresh.
  Tap("pwd-number");
  EXPECT_EQ(Shown("pwd-number"), "0|NO|none yet");
}

TEST_F(BankPageTest, KeyboardTextsStayText) {
  ASSERT_TRUE(loaded);
  // An identifier with a double quote, a backslash and U+2028, written as the
  // keyboard escapes it, arrives unchanged.
  page.evaluateJavaScript(
      "TOVAK.qelKeyboard.successCallback(\"a\\\"b\\\\c\\u2028d\", \"<text>x</text>"
      "<isFinished>NO</isFinished><length>1</length><isChanged>YES</isChanged>\")");
  // The literal is split before "d" because that letter is also a hexadecimal digit and would
  // otherwise be read as part of the \xA8 escape.
  EXPECT_EQ(Eval("TOVAK.qelKeyboard.calls[0].id"),
            "a\"b\\c\xE2\x80\xA8"
            "d");
  EXPECT_EQ(Eval("document.querySelector('#callbacks .call-id').textContent"),
            "a\"b\\c\xE2\x80\xA8"
            "d");

  // Markup in a result is shown as text, and a result of another form is
  // kept as malformed.
  page.evaluateJavaScript(
      "TOVAK.qelKeyboard.successCallback(\"pwd-normal\", \"<img src=x onerror=alert(1)>\")");
  EXPECT_EQ(Eval("String(document.querySelectorAll('#callbacks img').length)"), "0");
  // Index 1, since the callback with the escaped identifier above was the first of this page.
  EXPECT_EQ(Eval("TOVAK.qelKeyboard.calls[1].malformed"), "<img src=x onerror=alert(1)>");
  EXPECT_EQ(Eval("document.querySelector('#callbacks .malformed .call-malformed').textContent"),
            "<img src=x onerror=alert(1)>");
  EXPECT_EQ(Shown("pwd-normal"), "0|NO|none yet") << "the field is not touched";
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The engine's application object has to exist before a fixture builds its page, and it lives
  // until the last test has run.
  webengine::Application app;
  return RUN_ALL_TESTS();
}
