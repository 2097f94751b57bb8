/*
 * Adapts the engine's web page to the UIKit-style web view. Calls go down from EngineWebView and
 * its Scroller to one shared WebPage, with UTF-16 texts turned into UTF-8 on the way. Events come
 * back through PageDelegate, which turns them into calls on the view's own delegate. The page
 * keeps a bare pointer to PageDelegate, so the two have to be linked and unlinked in order.
 */
#include "platform/webview/engine_web_view.h"

#include <string>
#include <utility>

#include "platform/foundation/string16.h"

namespace webview {

namespace {

// Typed and redirected navigations have no case here and become kOther, so a load the program
// starts itself reaches its delegate as kOther.
uikit::UIWebViewNavigationType TypeOf(webengine::NavigationType type) {
  switch (type) {
    case webengine::NavigationType::kLinkClicked:
      return uikit::UIWebViewNavigationType::kLinkClicked;
    case webengine::NavigationType::kFormSubmitted:
      return uikit::UIWebViewNavigationType::kFormSubmitted;
    case webengine::NavigationType::kBackForward:
      return uikit::UIWebViewNavigationType::kBackForward;
    case webengine::NavigationType::kReload:
      return uikit::UIWebViewNavigationType::kReload;
    default:
      return uikit::UIWebViewNavigationType::kOther;
  }
}

// The engine speaks UTF-8; an unpaired surrogate, which has no UTF-8 form,
// goes as U+FFFD.
std::string Utf8Of(const std::u16string& text) {
  // Well-formed text takes this short way; the repair below runs when the conversion gives
  // nothing.
  if (std::optional<std::string> utf8 = foundation::Utf8(text)) return std::move(*utf8);
  std::u16string repaired = text;
  for (size_t i = 0; i < repaired.size(); ++i) {
    const char16_t u = repaired[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    // A proper pair is stepped over whole: D83D DE00 stays, while the D800 in "a", D800, "z" is
    // replaced.
    if (high && i + 1 < repaired.size() && repaired[i + 1] >= 0xDC00 && repaired[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || low) {
      repaired[i] = 0xFFFD;
    }
  }
  return foundation::Utf8(repaired).value_or(std::string());
}

}  // namespace

class EngineWebView::Scroller : public uikit::UIScrollView {
 public:
  explicit Scroller(webengine::WebPage* page) : page_(page) {}

  uikit::CGPoint contentOffset() const override {
    const webengine::Point p = page_->contentOffset();
    return uikit::CGPointMake(p.x, p.y);
  }
  void setContentOffset(uikit::CGPoint offset, bool animated) override {
    page_->setContentOffset(webengine::Point{offset.x, offset.y}, animated);
  }

 private:
  // Not owned. The view declares its page before the scroller, so the page is destroyed later.
  webengine::WebPage* page_;
};

class EngineWebView::PageDelegate : public webengine::WebPageDelegate {
 public:
  explicit PageDelegate(EngineWebView* view) : view_(view) {}

  void setDelegate(uikit::UIWebViewDelegate* delegate) { delegate_ = delegate; }

  // The main-frame flag is dropped: requests of inner frames are put to the delegate like those of
  // the page.
  bool shouldStartLoadWithRequest(webengine::WebPage&, const std::string& url,
                                  webengine::NavigationType type, bool) override {
    if (delegate_ == nullptr) return true;
    // The engine hands over URLs fully percent-encoded, hence ASCII.
    const foundation::NSURLRequest request{foundation::NSURL(foundation::Literal(url))};
    return delegate_->webViewShouldStartLoadWithRequest(*view_, request, TypeOf(type));
  }

  // The delegate learns that a load failed, but not why.
  void didFinishLoad(webengine::WebPage&, bool ok) override {
    if (delegate_ == nullptr) return;
    if (ok) {
      delegate_->webViewDidFinishLoad(*view_);
    } else {
      delegate_->webViewDidFailLoad(*view_);
    }
  }

 private:
  EngineWebView* view_;
  uikit::UIWebViewDelegate* delegate_ = nullptr;
};

EngineWebView::EngineWebView(uikit::CGRect frame)
    : UIWebView(frame),
      page_(std::make_unique<webengine::WebPage>(
          webengine::Rect{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height})),
      scroller_(std::make_unique<Scroller>(page_.get())),
      pageDelegate_(std::make_unique<PageDelegate>(this)) {
  // Linked last, when the members that PageDelegate and the page rely on are all built.
  page_->setDelegate(pageDelegate_.get());
}

// Members go in reverse order, PageDelegate before the page, so the page must forget it first.
EngineWebView::~EngineWebView() { page_->setDelegate(nullptr); }

void EngineWebView::setDelegate(uikit::UIWebViewDelegate* delegate) {
  // The adapter stays registered with the page; the program's delegate is swapped behind it.
  pageDelegate_->setDelegate(delegate);
}

void EngineWebView::loadRequest(const foundation::NSURLRequest& request) {
  page_->loadUrl(Utf8Of(request.URL().absoluteString()));
}

uikit::UIScrollView& EngineWebView::scrollView() { return *scroller_; }

void EngineWebView::evaluateJavaScript(const std::u16string& script, ScriptCompletion completion) {
  // Wrapped in the lambda below, an empty completion would look like a real one to the page and be
  // called.
  if (!completion) {
    page_->evaluateJavaScript(Utf8Of(script));
    return;
  }
  page_->evaluateJavaScript(Utf8Of(script),
                            [completion = std::move(completion)](std::optional<std::string> value) {
                              // No value stays distinct from an empty text.
                              if (!value) return completion(std::nullopt);
                              completion(foundation::StringWithUtf8(*value));
                            });
}

void EngineWebView::layoutSubviews() {
  // The position is the host's, so it is read back and kept: a widget placed at 10, 20 stays there
  // when the view becomes 320 by 480.
  const webengine::Rect placed = page_->frame();
  page_->setFrame(webengine::Rect{placed.x, placed.y, frame().size.width, frame().size.height});
}

}  // namespace webview
