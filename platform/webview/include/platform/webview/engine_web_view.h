// The web view on the browser engine: a view of the key window's tree whose
// page is shown by a web page of platform/webengine. The page's own view is
// a widget of the host app's, which the host places where this view lies in
// its window (the view itself draws nothing into the tree). Main thread only;
// an application object of the engine must exist (platform/webengine).
#ifndef PLATFORM_WEBVIEW_ENGINE_WEB_VIEW_H_
#define PLATFORM_WEBVIEW_ENGINE_WEB_VIEW_H_

#include <memory>

#include "platform/uikit/web_view.h"
#include "platform/webengine/web_page.h"

namespace webview {

class EngineWebView : public uikit::UIWebView {
 public:
  // A web view of the frame with a blank page, whose widget has the same
  // rectangle in the screen's coordinates until the host places it.
  explicit EngineWebView(uikit::CGRect frame);
  ~EngineWebView() override;

  void setDelegate(uikit::UIWebViewDelegate* delegate) override;
  void loadRequest(const foundation::NSURLRequest& request) override;
  uikit::UIScrollView& scrollView() override;
  void evaluateJavaScript(const std::u16string& script,
                          ScriptCompletion completion = nullptr) override;

  // The page's widget follows the view's size.
  void layoutSubviews() override;

  // The engine's page, for the host's window and for tests.
  webengine::WebPage& page() { return *page_; }

 private:
  class Scroller;
  class PageDelegate;

  std::unique_ptr<webengine::WebPage> page_;
  std::unique_ptr<Scroller> scroller_;
  std::unique_ptr<PageDelegate> pageDelegate_;
};

}  // namespace webview

#endif  // PLATFORM_WEBVIEW_ENGINE_WEB_VIEW_H_
