// The bridge between a bank web page in the host app's web view and the
// secure keyboard. The host hands it every page request meant for the
// keyboard (a URL whose query items say which keyboard, for which element,
// how long and where); the bridge shows the keyboard container at the
// bottom of the key window, scrolls the page so the element stays in view,
// and after every change calls the page's TOVAK.qelKeyboard.successCallback
// with the typed text encrypted for the bank. It hides the keyboard on done,
// on a new request, when another keyboard or UI command of the host comes
// up, and when the host asks.
//
// One instance per process. The host calls it on the main thread, whose
// queue its event loop drains (platform/foundation's dispatch).
#ifndef MOBILE_KEYBOARD_QEL_WEB_KEYBOARD_H_
#define MOBILE_KEYBOARD_QEL_WEB_KEYBOARD_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/url_request.h"
#include "platform/uikit/web_view.h"

namespace tastra {

class QELWebKeyboard {
 public:
  // The one bridge, made by the first call from whichever thread; it
  // observes the keyboard's, the system's and the host framework's
  // notifications from then on.
  static QELWebKeyboard& shareInstance();
  ~QELWebKeyboard();
  QELWebKeyboard(const QELWebKeyboard&) = delete;
  QELWebKeyboard& operator=(const QELWebKeyboard&) = delete;

  // The web view whose page the keyboard serves; set before the first
  // request. Without one the keyboard shows, but the page is neither
  // scrolled nor called back.
  const std::shared_ptr<uikit::UIWebView>& webView() const { return webView_; }
  void setWebView(std::shared_ptr<uikit::UIWebView> webView) { webView_ = std::move(webView); }

  // Shows the keyboard the request asks for, in place of one that shows;
  // hides the one that shows and shows none when the kind is not known. The
  // view work happens on the main queue after the call returns.
  void showKeyboardWithRequest(const foundation::NSURLRequest& request);
  // Hides the keyboard, without a callback to the page.
  void hideKeyboard();

 private:
  QELWebKeyboard();

  // The main queue's half of a request.
  void ShowOnMainQueue(uint64_t request, const std::u16string& url);
  void keyboardDidChangeCharactersMehtod(const foundation::Notification& notification);
  // With a notification: the final callback, then the hide; without one,
  // the hide alone.
  void keyboardWillHideMehtod(const foundation::Notification* notification);
  void systemKeyboardWhillShow(const foundation::Notification& notification);
  void tovakKeyboardWillShow(const foundation::Notification& notification);
  void tovakUICommandWillShow(const foundation::Notification& notification);
  // The hide without a callback, when a keyboard shows; a keyboard that a
  // request asked for and the main queue has not shown yet is dropped too.
  void HideWithoutCallback();
  // The encrypted text of what the container holds.
  std::u16string EncryptedInput() const;
  size_t InputCount() const;
  void success(const std::u16string& text, bool isFinished);
  void evalJsHelper(std::u16string script);
  void evalJsHelper2(const std::u16string& script);

  std::shared_ptr<SKeyboardView> keyboardView_;
  int64_t inputLength_ = 0;
  double offset_ = 0;
  int32_t keyboardType_ = 0;
  std::optional<std::u16string> clientNo_;
  std::optional<std::u16string> elementid_;
  bool bNeedEncrypt_ = false;
  bool isKeyboardViewRemoved_ = true;
  bool characterChanged_ = false;
  std::shared_ptr<uikit::UIWebView> webView_;
  // Numbers the requests; the main queue shows a request's keyboard only
  // while no later request or hide has come.
  std::atomic<uint64_t> lastRequest_{0};
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_QEL_WEB_KEYBOARD_H_
