// Web views: a view that shows a web page, as the keyboard's bridge and its
// host app use it. This is the interface only; the implementation on the
// browser engine is platform/webview, so that nothing that includes this
// header depends on the engine. Main thread only.
#ifndef PLATFORM_UIKIT_WEB_VIEW_H_
#define PLATFORM_UIKIT_WEB_VIEW_H_

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/url_request.h"
#include "platform/uikit/view.h"

namespace uikit {

// The scrolling part of a web view: where the page's visible part starts.
class UIScrollView {
 public:
  virtual ~UIScrollView() = default;

  // The page's scroll position in points, as the page last reported it.
  virtual CGPoint contentOffset() const = 0;
  // Scrolls to the position, at once or animated; the page keeps it within
  // its own size, and contentOffset() follows once the page has scrolled.
  virtual void setContentOffset(CGPoint offset, bool animated) = 0;
};

// What started a navigation, by fixed numbers.
enum class UIWebViewNavigationType {
  kLinkClicked = 0,  // also a script's assignment to the location
  kFormSubmitted = 1,
  kBackForward = 2,
  kReload = 3,
  kFormResubmitted = 4,
  kOther = 5,
};

class UIWebView;

class UIWebViewDelegate {
 public:
  virtual ~UIWebViewDelegate() = default;

  // Every request of the page, or of one of its frames, to load an http or
  // https URL, before it starts; false keeps it from loading and the page
  // stays as it is.
  virtual bool webViewShouldStartLoadWithRequest(UIWebView& webView,
                                                 const foundation::NSURLRequest& request,
                                                 UIWebViewNavigationType navigationType) = 0;
  // A load of the page has ended.
  virtual void webViewDidFinishLoad(UIWebView& /*webView*/) {}
  virtual void webViewDidFailLoad(UIWebView& /*webView*/) {}
};

class UIWebView : public UIView {
 public:
  using UIView::UIView;

  // Not owned; none for none, and then every request loads.
  virtual void setDelegate(UIWebViewDelegate* delegate) = 0;
  virtual void loadRequest(const foundation::NSURLRequest& request) = 0;

  virtual UIScrollView& scrollView() = 0;

  // Runs the script in the page, after the scripts handed over before it,
  // and returns at once. `completion`, when given, gets the script's value
  // as a text (none for no value, or when the script threw) once it has run.
  using ScriptCompletion = std::function<void(std::optional<std::u16string>)>;
  virtual void evaluateJavaScript(const std::u16string& script,
                                  ScriptCompletion completion = nullptr) = 0;
};

}  // namespace uikit

#endif  // PLATFORM_UIKIT_WEB_VIEW_H_
