// The web view's interface on the browser engine: requests reach the view's
// delegate as requests, scripts and their values cross as UTF-16 texts, the
// scroll view moves the page, and the page's widget follows the view's size.
#include "platform/webview/engine_web_view.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/webengine/engine.h"

namespace webview {
namespace {

using std::chrono::milliseconds;
using uikit::UIWebViewNavigationType;
using webengine::RunEventLoopUntil;

// The upper limit for one wait on the engine.
constexpr milliseconds kWait(15000);

// A data URL loads without a question to the delegate, which would refuse it. The text must stay
// ASCII because Wide() widens it byte by byte.
const char kPage[] =
    "data:text/html;charset=utf-8,<!DOCTYPE html><body style='margin:0;height:3000px'>"
    "<form id='f' method='get' action='https://bank.test/form'><input name='q' value='1'></form>"
    "</body>";

struct Seen {
  std::u16string url;
  UIWebViewNavigationType type;
};

// Refuses every request it sees.
class RecordingDelegate : public uikit::UIWebViewDelegate {
 public:
  bool webViewShouldStartLoadWithRequest(uikit::UIWebView&, const foundation::NSURLRequest& request,
                                         UIWebViewNavigationType type) override {
    requests.push_back(Seen{request.URL().absoluteString(), type});
    return false;
  }
  void webViewDidFinishLoad(uikit::UIWebView&) override { ++loads; }
  void webViewDidFailLoad(uikit::UIWebView&) override { ++failures; }

  std::vector<Seen> requests;
  int loads = 0;
  int failures = 0;
};

class EngineWebViewTest : public testing::Test {
 protected:
  // The page is loaded here for every test. A constructor cannot use the ASSERT macros, so the
  // outcome is kept in `loaded` for the tests to check.
  EngineWebViewTest() : view(std::make_shared<EngineWebView>(uikit::CGRectMake(0, 0, 375, 600))) {
    view->setDelegate(&delegate);
    view->loadRequest(foundation::NSURLRequest(foundation::NSURL(u"" + Wide(kPage))));
    // Either ending stops the wait, so a failed load shows at once instead of after the full time
    // limit.
    loaded = RunEventLoopUntil([&] { return delegate.loads + delegate.failures > 0; }, kWait) &&
             delegate.loads == 1;
  }

  static std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
  }

  // Runs the event loop until the completion has come, then returns its value; an empty one means
  // undefined, null or a script that threw.
  std::optional<std::u16string> Eval(const std::u16string& script) {
    bool done = false;
    std::optional<std::u16string> result;
    view->evaluateJavaScript(script, [&](std::optional<std::u16string> value) {
      result = std::move(value);
      done = true;
    });
    EXPECT_TRUE(RunEventLoopUntil([&] { return done; }, kWait));
    return result;
  }

  const Seen* NextRequest(const std::u16string& script) {
    const size_t before = delegate.requests.size();
    view->evaluateJavaScript(script);
    if (!RunEventLoopUntil([&] { return delegate.requests.size() > before; }, kWait)) {
      return nullptr;
    }
    // Valid until the next request is recorded, since the vector may then move its elements.
    return &delegate.requests.back();
  }

  // Declared before the view, so it is still alive while the view is destroyed.
  RecordingDelegate delegate;
  std::shared_ptr<EngineWebView> view;
  bool loaded = false;
};

TEST_F(EngineWebViewTest, RequestsReachTheDelegateAndRefusedOnesDoNotLoad) {
  ASSERT_TRUE(loaded);
  const Seen* link = NextRequest(u"location.href = 'https://bank.test/k?id=a%22b&x=%E2%82%AC'");
  ASSERT_NE(link, nullptr);
  // The escaped quote and euro sign arrive as they were written, not decoded.
  EXPECT_EQ(link->url, u"https://bank.test/k?id=a%22b&x=%E2%82%AC");
  EXPECT_EQ(link->type, UIWebViewNavigationType::kLinkClicked);

  const Seen* form = NextRequest(u"document.getElementById('f').submit()");
  ASSERT_NE(form, nullptr);
  // A form sent with GET puts its field into the query, hence q=1.
  EXPECT_EQ(form->url, u"https://bank.test/form?q=1");
  EXPECT_EQ(form->type, UIWebViewNavigationType::kFormSubmitted);

  // Still the data page: both navigations were refused, and neither counted as a load.
  EXPECT_EQ(Eval(u"location.protocol"), u"data:");
  EXPECT_EQ(delegate.loads, 1);
}

TEST_F(EngineWebViewTest, ScriptsAndTheirValuesAreTexts) {
  ASSERT_TRUE(loaded);
  // Both characters cross unescaped. The length binds before the plus, so the result is the euro
  // sign followed by 1, which shows that U+2028 arrived as one character.
  EXPECT_EQ(Eval(u"'\u20AC' + '\u2028'.length"), u"\u20AC1");
  // A lone surrogate has no UTF-8 form; it reaches the page as U+FFFD.
  EXPECT_EQ(Eval(u"'a\xD800z'"), u"a\uFFFDz");
  EXPECT_EQ(Eval(u"undefined"), std::nullopt);
  EXPECT_EQ(Eval(u"throw new Error('x')"), std::nullopt);
}

TEST_F(EngineWebViewTest, TheScrollViewMovesThePage) {
  ASSERT_TRUE(loaded);
  EXPECT_EQ(view->scrollView().contentOffset().y, 0);
  view->scrollView().setContentOffset(uikit::CGPointMake(0, 120), false);
  // The move is carried out by a script in the page, so the new offset has to be waited for.
  ASSERT_TRUE(
      RunEventLoopUntil([&] { return view->scrollView().contentOffset().y == 120; }, kWait));
  view->scrollView().setContentOffset(uikit::CGPointMake(0, 260), true);
  ASSERT_TRUE(
      RunEventLoopUntil([&] { return view->scrollView().contentOffset().y == 260; }, kWait));
  // The page's own reading agrees with the scroll view's after the animated move.
  EXPECT_EQ(Eval(u"String(window.scrollY)"), u"260");
}

TEST_F(EngineWebViewTest, ThePageFollowsTheViewsSize) {
  // No event loop runs before the page's frame is read, so the new size has to arrive within this
  // call. The loaded page plays no part, hence no check of `loaded`.
  view->setFrame(uikit::CGRectMake(0, 0, 320, 480));
  const webengine::Rect frame = view->page().frame();
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 480);
}

}  // namespace
}  // namespace webview

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Created before the tests because each fixture builds an engine page in its constructor.
  webengine::Application app;
  return RUN_ALL_TESTS();
}
