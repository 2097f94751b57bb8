// The stand-in for the bank's host app: a phone-sized window with a web view
// showing a bank page and the secure keyboard over it. The web view's
// delegate recognises the page's keyboard requests by their path,
// "/tovak/keyboard", keeps them from loading and hands them to the keyboard's
// bridge; every other request loads. The window's coordinates are the key
// window's and the screen's, in points.
#ifndef SANDBOX_KEYBOARD_HOST_HOST_WINDOW_H_
#define SANDBOX_KEYBOARD_HOST_HOST_WINDOW_H_

#include <QWidget>
#include <memory>
#include <string>

#include "platform/uikit/web_view.h"
#include "platform/uikit/window.h"
#include "platform/webview/engine_web_view.h"
#include "sandbox/keyboard-host/keyboard_widget.h"

namespace keyboard_host {

// Whether the URL is a keyboard request: its path is "/tovak/keyboard".
bool IsKeyboardRequest(const std::u16string& url);

class HostWindow : public QWidget, private uikit::UIWebViewDelegate {
 public:
  // The device's screen is 375 by 667 points at scale 2; its key images are
  // the PNG files in `keyImagesDir`. Serves the keyboard's main queue from
  // the event loop while it lives.
  explicit HostWindow(const std::string& keyImagesDir);
  // Runs what the main queue holds, then lets the web view go.
  ~HostWindow() override;

  void load(const std::u16string& url);

  const std::shared_ptr<uikit::UIWindow>& keyWindow() const { return keyWindow_; }
  webview::EngineWebView& webView() { return *webView_; }
  KeyboardWidget& keyboard() { return *keyboard_; }
  // Loads of the page that have ended, and whether the last succeeded.
  int loadsEnded() const { return loadsEnded_; }
  bool lastLoadSucceeded() const { return lastLoadSucceeded_; }

 private:
  bool webViewShouldStartLoadWithRequest(uikit::UIWebView& webView,
                                         const foundation::NSURLRequest& request,
                                         uikit::UIWebViewNavigationType navigationType) override;
  void webViewDidFinishLoad(uikit::UIWebView& webView) override;
  void webViewDidFailLoad(uikit::UIWebView& webView) override;
  void ServeMainQueue();

  std::shared_ptr<uikit::UIWindow> keyWindow_;
  std::shared_ptr<webview::EngineWebView> webView_;
  KeyboardWidget* keyboard_;  // a child widget
  int loadsEnded_ = 0;
  bool lastLoadSucceeded_ = false;
};

}  // namespace keyboard_host

#endif  // SANDBOX_KEYBOARD_HOST_HOST_WINDOW_H_
