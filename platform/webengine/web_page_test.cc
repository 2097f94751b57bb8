/*
 * Runs WebPage against the real engine and checks what its delegate, scripts, scrolling, frame and
 * pictures show from outside. Since the engine answers asynchronously, the tests start an action
 * and then run the event loop until a recorded effect appears or the time limit passes. The
 * fixture's delegate is the shared record: it lists navigation requests and ended loads, and
 * refuses marked URLs so that the tests can provoke navigations without a network. A local HTTP
 * server stands in where pages have to load over http.
 */
#include "platform/webengine/web_page.h"

#include <httplib.h>

#include <QImage>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "platform/webengine/engine.h"
#include "platform/webengine/web_page_qt.h"

namespace webengine {
namespace {

using std::chrono::milliseconds;

// The upper limit for one wait; a wait is over as soon as its condition holds.
constexpr milliseconds kWait(15000);

struct Request {
  std::string url;
  NavigationType type;
  bool isMainFrame;
};

// Sees every request; refuses those whose URL contains "/refuse".
class RecordingDelegate : public WebPageDelegate {
 public:
  bool shouldStartLoadWithRequest(WebPage&, const std::string& url, NavigationType type,
                                  bool isMainFrame) override {
    requests.push_back(Request{url, type, isMainFrame});
    return url.find("/refuse") == std::string::npos;
  }
  void didFinishLoad(WebPage&, bool ok) override { loads.push_back(ok); }

  std::vector<Request> requests;
  std::vector<bool> loads;
};

// Makes the asynchronous call look synchronous by running the event loop until the callback has
// come. An empty result can mean undefined, null or a script that threw.
std::optional<std::string> Eval(WebPage& page, const std::string& script) {
  bool done = false;
  std::optional<std::string> result;
  page.evaluateJavaScript(script, [&](std::optional<std::string> value) {
    result = std::move(value);
    done = true;
  });
  EXPECT_TRUE(RunEventLoopUntil([&] { return done; }, kWait)) << script;
  return result;
}

// The tests rely on these details: the height of 3000 leaves room to scroll, the missing margin
// keeps that height exact, the background colour is looked for in the saved picture, and twice()
// shows that scripts reach the page's own functions.
const char kTallPage[] =
    "<!DOCTYPE html><html><head><title>Sample</title>"
    "<script>function twice(x) { return x + x; }</script></head>"
    "<body style='margin:0;height:3000px;background:#2a6'>"
    "<div id='top'>top</div></body></html>";

class WebPageTest : public testing::Test {
 protected:
  // The delegate is declared before the page and so destroyed after it; the page never holds a
  // pointer to a dead delegate.
  WebPageTest() : page(Rect{0, 0, 375, 600}) { page.setDelegate(&delegate); }

  // Loads the HTML and waits for the load to end; true when it succeeded.
  bool Load(const std::string& html, const std::string& base = "https://bank.test/") {
    // Comparing with the earlier count, instead of testing for a non-empty list, lets a test load
    // more than once.
    const size_t before = delegate.loads.size();
    page.loadHtml(html, base);
    if (!RunEventLoopUntil([&] { return delegate.loads.size() > before; }, kWait)) return false;
    return delegate.loads.back();
  }

  // Waits for the delegate's next request.
  const Request* NextRequest() {
    // Callers hand over their script first and count here afterwards. That works because requests
    // arrive while the event loop runs, not during the call that starts them.
    const size_t before = delegate.requests.size();
    if (!RunEventLoopUntil([&] { return delegate.requests.size() > before; }, kWait)) {
      return nullptr;
    }
    // Points into the vector, so it holds until the next request is recorded.
    return &delegate.requests.back();
  }

  RecordingDelegate delegate;
  WebPage page;
};

TEST_F(WebPageTest, EvaluatesScriptsInThePageInOrder) {
  ASSERT_TRUE(Load(kTallPage));
  struct Case {
    std::string script;
    std::optional<std::string> value;
  };
  // The row with escapes checks the way back through UTF-8: U+20AC returns as three bytes, U+2028
  // as three more, and the quote comes back bare because a string is not wrapped as JSON.
  const Case cases[] = {
      {"document.title", "Sample"},
      {"twice('ab')", "abab"},
      {"1 + 2", "3"},
      {"1.5", "1.5"},
      {"true", "true"},
      {"[1, 'x', false]", "[1,\"x\",false]"},
      {"({a: 'b'})", "{\"a\":\"b\"}"},
      {"'\\u20ac\\u2028\"'", "\xE2\x82\xAC\xE2\x80\xA8\""},
      {"undefined", std::nullopt},
      {"null", std::nullopt},
      {"throw new Error('no')", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(page, c.script), c.value) << c.script;

  // Scripts run in the order they were handed over; results come back so.
  std::vector<std::string> seen;
  page.evaluateJavaScript("window.step = 1");
  // All three are handed over before the loop runs. Starting from 1, the step becomes 10, then 11,
  // and the last script reads 11 again as text.
  for (const char* s : {"window.step *= 10", "window.step += 1", "String(window.step)"}) {
    page.evaluateJavaScript(s,
                            [&](std::optional<std::string> v) { seen.push_back(v.value_or("")); });
  }
  ASSERT_TRUE(RunEventLoopUntil([&] { return seen.size() == 3; }, kWait));
  EXPECT_EQ(seen, (std::vector<std::string>{"10", "11", "11"}));
}

TEST_F(WebPageTest, TheDelegateSeesAndMayRefuseEveryHttpRequest) {
  ASSERT_TRUE(Load(kTallPage));
  EXPECT_TRUE(delegate.requests.empty()) << "HTML is loaded as data, not over http";

  // A page script's navigation, as a keyboard request is made.
  page.evaluateJavaScript("location.href = 'https://bank.test/refuse/kb?id=%25ab&n=1'");
  // The %25 must survive: decoded once, the id would read %ab, which is a different value.
  const Request* r = NextRequest();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->url, "https://bank.test/refuse/kb?id=%25ab&n=1") << "escapes stay as they were";
  // The engine reports a navigation set by script as a link click.
  EXPECT_EQ(r->type, NavigationType::kLinkClicked);
  EXPECT_TRUE(r->isMainFrame);

  // A frame's request, over plain http.
  page.evaluateJavaScript(
      "var f = document.createElement('iframe');"
      "f.src = 'http://bank.test/refuse/frame'; document.body.appendChild(f);");
  r = NextRequest();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->url, "http://bank.test/refuse/frame");
  EXPECT_FALSE(r->isMainFrame);

  // A custom scheme never comes here: the request after it is the next one
  // the delegate sees.
  page.evaluateJavaScript(
      "location.href = 'tastra-test://kb?x=1';"
      "setTimeout(function() { location.href = 'https://bank.test/refuse/after'; }, 50);");
  // The timer gives the engine 50 ms to deal with the custom scheme before the second navigation
  // is started.
  r = NextRequest();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->url, "https://bank.test/refuse/after");

  // The refused requests left the page as it was and ended no load.
  EXPECT_EQ(Eval(page, "location.href"), "https://bank.test/");
  EXPECT_EQ(Eval(page, "twice('x')"), "xx");
  // The single entry is the load at the start of the test.
  EXPECT_EQ(delegate.loads, std::vector<bool>{true});
}

TEST_F(WebPageTest, ARefusedNavigationEndsNoLoad) {
  ASSERT_TRUE(Load(kTallPage));
  // The engine itself reports the refused navigation as started and stopped.
  auto* engine = static_cast<QWebEngineView*>(WidgetOf(page))->page();
  bool stopped = false;
  QObject::connect(engine, &QWebEnginePage::loadingChanged, [&](const QWebEngineLoadingInfo& i) {
    if (i.status() == QWebEngineLoadingInfo::LoadStoppedStatus) stopped = true;
  });
  page.evaluateJavaScript("location.href = 'https://bank.test/refuse/kb'");
  // Waiting for the stop gives the next check its meaning: before it, the list would be unchanged
  // merely because nothing had happened yet.
  ASSERT_TRUE(RunEventLoopUntil([&] { return stopped; }, kWait));
  EXPECT_EQ(delegate.loads, std::vector<bool>{true});
}

TEST_F(WebPageTest, AcceptedRequestsLoad) {
  httplib::Server server;
  server.Get("/first", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<html><head><title>First</title></head>"
        "<body><a id='next' href='/second'>next</a></body></html>",
        "text/html");
  });
  server.Get("/second", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><head><title>Second</title></head></html>", "text/html");
  });
  // One request a connection, so that stopping does not wait for the
  // engine's idle connections to time out.
  server.set_keep_alive_max_count(1);
  // Bound before the thread starts, so the port picked by the system is known when the URLs are
  // built.
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);

  page.loadUrl(origin + "/first");
  ASSERT_TRUE(RunEventLoopUntil([&] { return !delegate.loads.empty(); }, kWait));
  EXPECT_TRUE(delegate.loads.back());
  EXPECT_EQ(Eval(page, "document.title"), "First");
  ASSERT_EQ(delegate.requests.size(), 1u) << "the program's own load is a request too";
  EXPECT_EQ(delegate.requests[0].url, origin + "/first");
  // A load started through loadUrl comes to the delegate as typed.
  EXPECT_EQ(delegate.requests[0].type, NavigationType::kTyped);
  EXPECT_TRUE(delegate.requests[0].isMainFrame);

  page.evaluateJavaScript("document.getElementById('next').click()");
  // The count includes the first page, so the second load makes it two.
  ASSERT_TRUE(RunEventLoopUntil([&] { return delegate.loads.size() == 2; }, kWait));
  EXPECT_TRUE(delegate.loads.back());
  EXPECT_EQ(Eval(page, "document.title"), "Second");
  ASSERT_EQ(delegate.requests.size(), 2u);
  // The link's relative address arrives resolved against the origin.
  EXPECT_EQ(delegate.requests[1].url, origin + "/second");
  EXPECT_EQ(delegate.requests[1].type, NavigationType::kLinkClicked);

  // Stopping makes listen_after_bind return; without it the join would wait forever.
  server.stop();
  serving.join();
}

// Every vertical position the page reports on its way to `y`.
std::vector<double> ScrollTo(WebPage& page, double y, bool animated) {
  // The wait is for equality, so y has to be a position the page can come to rest on exactly.
  page.setContentOffset(Point{0, y}, animated);
  std::vector<double> seen;
  const bool reached = RunEventLoopUntil(
      [&] {
        const double now = page.contentOffset().y;
        // Repeated polls of an unchanged position are dropped. An instant move from 0 to 300
        // leaves {0, 300}: the first poll still sees the old position.
        if (seen.empty() || seen.back() != now) seen.push_back(now);
        return now == y;
      },
      kWait);
  EXPECT_TRUE(reached) << "stopped at " << seen.back();
  return seen;
}

TEST_F(WebPageTest, ScrollOffsetReadsAndMoves) {
  ASSERT_TRUE(Load(kTallPage));
  EXPECT_EQ(page.contentOffset().y, 0);

  EXPECT_EQ(ScrollTo(page, 300, false), (std::vector<double>{0, 300})) << "at once";
  EXPECT_EQ(Eval(page, "window.scrollY"), "300");

  const std::vector<double> animated = ScrollTo(page, 1200, true);
  // Three is the least that proves an animation: the start, one position between, and the end.
  ASSERT_GE(animated.size(), 3u) << "an animation passes through positions between";
  for (size_t i = 1; i < animated.size(); ++i) EXPECT_GT(animated[i], animated[i - 1]);
  EXPECT_EQ(page.contentOffset().x, 0);

  // The page's own scrolling is read too.
  page.evaluateJavaScript("window.scrollTo(0, 40)");
  ASSERT_TRUE(RunEventLoopUntil([&] { return page.contentOffset().y == 40; }, kWait));

  // Past the end: kept within the page (3000 high, 600 shown).
  page.setContentOffset(Point{0, 1e9}, false);
  // The furthest offset is 3000 - 600 = 2400, which the page applies itself; the wrapper passes
  // the number on unclamped.
  ASSERT_TRUE(RunEventLoopUntil([&] { return page.contentOffset().y == 2400; }, kWait))
      << page.contentOffset().y;
}

TEST_F(WebPageTest, FrameAndPicture) {
  EXPECT_EQ(page.frame().width, 375);
  EXPECT_EQ(page.frame().height, 600);
  page.setFrame(Rect{10, 20, 320, 480});
  // Read without a wait, since the widget's geometry changes within the call, unlike the scroll
  // position.
  const Rect f = page.frame();
  EXPECT_EQ(f.x, 10);
  EXPECT_EQ(f.y, 20);
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, 480);

  ASSERT_TRUE(Load(kTallPage));
  // Wait for the page to be drawn: the first frame follows the load.
  const std::string path = std::string(BUILD_DIR) + "/web_page.png";
  QImage picture;
  ASSERT_TRUE(RunEventLoopUntil(
      [&] {
        // Each try writes the file anew and reads it back, so the check covers the PNG as well as
        // the drawing. The point lies clear of the text at the top, and #2a6 is short for 22 aa
        // 66.
        if (!page.saveImage(path) || !picture.load(QString::fromStdString(path))) return false;
        return picture.pixelColor(100, 200) == QColor(0x22, 0xaa, 0x66);
      },
      kWait))
      << "the page's green never showed";
  // The picture has the new frame's size in pixels, which presumes a device pixel ratio of 1.
  EXPECT_EQ(picture.width(), 320);
  EXPECT_EQ(picture.height(), 480);
  EXPECT_FALSE(page.saveImage("/nonexistent-folder/web_page.png"));
}

TEST(WebPageOwnershipTest, TheViewMayLiveInAProgramsWindow) {
  // The window goes first: the page copes.
  {
    WebPage page(Rect{0, 0, 200, 200});
    auto window = std::make_unique<QWidget>();
    // Qt parents own their children, so from here on the window deletes the view.
    WidgetOf(page)->setParent(window.get());
    page.setFrame(Rect{0, 50, 200, 150});
    EXPECT_EQ(page.frame().y, 50) << "in the window's coordinates";
    // Takes the view along. The page's destructor then finds a null pointer, and deleting that
    // does nothing.
    window.reset();
    EXPECT_EQ(WidgetOf(page), nullptr);
    EXPECT_EQ(page.frame().width, 0);
    EXPECT_FALSE(page.saveImage(std::string(BUILD_DIR) + "/gone.png"));
  }
  // The page goes first: it takes its view out of the window.
  QWidget window;
  {
    WebPage page(Rect{0, 0, 200, 200});
    WidgetOf(page)->setParent(&window);
    EXPECT_EQ(window.children().size(), 1);
  }
  // A deleted child leaves its parent's list. Were it still there, the window would delete it a
  // second time.
  EXPECT_TRUE(window.children().isEmpty());
}

}  // namespace
}  // namespace webengine

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Must exist before the first page is made and outlive the tests, so it lives in main.
  webengine::Application app;
  return RUN_ALL_TESTS();
}
