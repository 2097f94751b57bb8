/*
 * Builds the window from an engine web view with a keyboard widget above it, and ties both to the
 * main dispatch queue. A navigation of the page comes to the delegate method, which either lets it
 * load or refuses it and passes it to the shared keyboard bridge. The bridge queues the showing of
 * a keyboard; the queue's wake-up brings control back through Qt's event loop to ServeMainQueue,
 * which runs the blocks and redraws the widget. Bridge and queue outlive the window, so the
 * destructor detaches it from both.
 */
#include "sandbox/keyboard-host/host_window.h"

#include <QMetaObject>

#include "mobile-keyboard/qel_web_keyboard.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/dispatch.h"
#include "platform/uikit/screen.h"
#include "platform/webengine/web_page_qt.h"

namespace keyboard_host {

namespace {

constexpr double kScreenWidth = 375;
constexpr double kScreenHeight = 667;
constexpr double kScreenScale = 2;

const std::u16string kKeyboardPath = u"/tovak/keyboard";

}  // namespace

bool IsKeyboardRequest(const std::u16string& url) {
  const size_t scheme = url.find(u"://");
  if (scheme == std::u16string::npos) return false;
  const size_t path = url.find_first_of(u"/?#", scheme + 3);
  if (path == std::u16string::npos || url[path] != u'/') return false;
  const size_t end = url.find_first_of(u"?#", path);
  return url.compare(path, end == std::u16string::npos ? end : end - path, kKeyboardPath) == 0;
}

HostWindow::HostWindow(const std::string& keyImagesDir) {
  const uikit::CGRect screen = uikit::CGRectMake(0, 0, kScreenWidth, kScreenHeight);
  uikit::UIScreen::mainScreen().setBounds(screen);
  uikit::UIScreen::mainScreen().setScale(kScreenScale);
  foundation::Bundle::mainBundle().setResourcePath(keyImagesDir);

  setWindowTitle("Sample Bank");
  setFixedSize(static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
  keyWindow_ = std::make_shared<uikit::UIWindow>(screen);
  keyWindow_->makeKeyAndVisible();
  webView_ = std::make_shared<webview::EngineWebView>(screen);
  keyWindow_->addSubview(webView_);
  webView_->setDelegate(this);
  QWidget* page = webengine::WidgetOf(webView_->page());
  page->setParent(this);
  page->setGeometry(0, 0, static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
  page->show();
  // Created after the page's widget, because Qt stacks later siblings on top.
  keyboard_ = new KeyboardWidget(keyWindow_, webView_.get(), this);

  // The queued call runs the blocks from the event loop, not inside the code that added them. With
  // `this` as context, Qt drops calls still pending when the window is destroyed.
  foundation::dispatch_get_main_queue().setWakeUp([this] {
    QMetaObject::invokeMethod(
        this, [this] { ServeMainQueue(); }, Qt::QueuedConnection);
  });
  tastra::QELWebKeyboard::shareInstance().setWebView(webView_);
  // Blocks queued before the wake-up was set.
  ServeMainQueue();
}

HostWindow::~HostWindow() {
  // The wake-up captures `this`, so it goes first. The hide and the drain follow while the web
  // view is still there for the blocks to use.
  foundation::dispatch_get_main_queue().setWakeUp(nullptr);
  tastra::QELWebKeyboard& bridge = tastra::QELWebKeyboard::shareInstance();
  bridge.hideKeyboard();
  foundation::dispatch_get_main_queue().drain();
  // The bridge is shared, so its web view is cleared only if it is still this window's.
  if (bridge.webView() == webView_) bridge.setWebView(nullptr);
  webView_->setDelegate(nullptr);
}

void HostWindow::ServeMainQueue() {
  // Blocks may add or remove a keyboard, so the widget is refreshed after them.
  foundation::dispatch_get_main_queue().drain();
  keyboard_->refresh();
}

void HostWindow::load(const std::u16string& url) {
  webView_->loadRequest(foundation::NSURLRequest(foundation::NSURL(url)));
}

bool HostWindow::webViewShouldStartLoadWithRequest(uikit::UIWebView&,
                                                   const foundation::NSURLRequest& request,
                                                   uikit::UIWebViewNavigationType) {
  if (!IsKeyboardRequest(request.URL().absoluteString())) return true;
  tastra::QELWebKeyboard::shareInstance().showKeyboardWithRequest(request);
  // A keyboard that showed is hidden at once; a new one shows from the
  // main queue.
  keyboard_->refresh();
  return false;
}

void HostWindow::webViewDidFinishLoad(uikit::UIWebView&) {
  ++loadsEnded_;
  lastLoadSucceeded_ = true;
}

void HostWindow::webViewDidFailLoad(uikit::UIWebView&) {
  ++loadsEnded_;
  lastLoadSucceeded_ = false;
}

}  // namespace keyboard_host
