/*
 * Turns a request URL into a keyboard on the key window and reports what is typed to the page as
 * JavaScript calls. A request stores its items, takes down the keyboard that shows and queues the
 * view work on the main queue, where it is dropped if a later request or hide has raised
 * lastRequest_. After that the container's notifications drive the code: a change is trimmed to
 * the length, encrypted and sent, and done sends a final call before the view goes. keyboardView_
 * stays set after a hide, so isKeyboardViewRemoved_ tells whether one shows.
 */
#include "mobile-keyboard/qel_web_keyboard.h"

#include <string>
#include <utility>

#include "SKeyboard/Common/utility.h"
#include "SKeyboard/Logic/password_encrypt.h"
#include "SKeyboard/Logic/string_additions.h"
#include "SKeyboard/Logic/string_url.h"
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/keyboard.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace tastra {

namespace {

// The show type of each keyboard kind, in the order they are tested.
struct Kind {
  const char16_t* name;
  int32_t showType;
};
// A request can reach these show types alone; 2 and 6 to 8 have no name here.
constexpr Kind kKinds[] = {
    {u"number", 1}, {u"number_dot", 3}, {u"number_x", 4}, {u"number_change", 5}, {u"normal", 0},
};

// The random digit pad's show type, and the length at which it finishes.
constexpr int32_t kRandomDigits = 1;
constexpr size_t kRandomDigitsLength = 6;

// Room the element keeps above the keyboard's top edge, in points.
constexpr double kRoomAboveKeyboard = 40;

// A query item's decoded value; absent when missing or empty.
std::optional<std::u16string> Item(const std::u16string& url, const std::u16string& name) {
  std::optional<std::u16string> value = Url::urlParamValueOfName(url, name);
  // Folding empty into absent means that clientNo_ and elementid_ hold either a non-empty text or
  // nothing.
  if (value && value->empty()) return std::nullopt;
  return value;
}

// An integer item: the number at the start of its value; 0 for none.
int32_t IntItem(const std::u16string& url, const std::u16string& name) {
  const std::optional<std::u16string> value = Item(url, name);
  return value ? foundation::IntValue(*value) : 0;
}

// The text as the content of a JavaScript string literal in double quotes.
std::u16string JavaScriptStringContent(const std::u16string& text) {
  // One pass over the input, so the added backslashes are not escaped again: a"b becomes a\"b. Raw
  // line breaks would end the literal, and older JavaScript engines count U+2028 and U+2029 among
  // them.
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'\\':
        out += u"\\\\";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case u'\n':
        out += u"\\n";
        break;
      case u'\r':
        out += u"\\r";
        break;
      case u'\u2028':
        out += u"\\u2028";
        break;
      case u'\u2029':
        out += u"\\u2029";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Runs the block on the main thread: at once when already there, else by a
// synchronous hop to the main queue.
void OnMainThread(const foundation::DispatchBlock& block) {
  // A synchronous hop from the main thread to its own queue would deadlock, hence the test.
  if (foundation::IsMainThread()) {
    block();
  } else {
    foundation::dispatch_sync(foundation::dispatch_get_main_queue(), block);
  }
}

}  // namespace

QELWebKeyboard& QELWebKeyboard::shareInstance() {
  static foundation::dispatch_once_t once;
  // Lives to the end of the process, as the host's views may refer to it
  // until then.
  static QELWebKeyboard* instance = nullptr;
  // Other threads wait here until the constructor is done. It posts notifications, so an observer
  // of those must not call shareInstance, or it would wait for itself.
  foundation::dispatch_once(&once, [] { instance = new QELWebKeyboard(); });
  return *instance;
}

QELWebKeyboard::QELWebKeyboard() {
  foundation::NotificationCenter& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(
      this, [this](const foundation::Notification& n) { keyboardDidChangeCharactersMehtod(n); },
      qelKeyboardDidChangeCharactersNotification, nullptr);
  center.addObserver(
      this, [this](const foundation::Notification& n) { keyboardWillHideMehtod(&n); },
      qelKeyboardWillHideNotification, nullptr);
  center.addObserver(
      this, [this](const foundation::Notification& n) { systemKeyboardWhillShow(n); },
      uikit::UIKeyboardWillShowNotification, nullptr);
  center.addObserver(
      this, [this](const foundation::Notification& n) { tovakKeyboardWillShow(n); },
      kTOVAKKeyboardWillShowNotification, nullptr);
  center.addObserver(
      this, [this](const foundation::Notification& n) { tovakUICommandWillShow(n); },
      TOVAKUICommandWillShowNotification, nullptr);

  // Other keyboards and UI commands of the host's web framework close.
  center.postNotificationName(TOVAKUICommandWillShowNotification, this,
                              foundation::UserInfo{{TOVAKUICommandPresentTypeKey, 0}});
  center.postNotificationName(kTOVAKKeyboardWillShowNotification, this);
}

QELWebKeyboard::~QELWebKeyboard() {
  // The observer blocks hold a bare `this`, so they must not outlive the object.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void QELWebKeyboard::showKeyboardWithRequest(const foundation::NSURLRequest& request) {
  bNeedEncrypt_ = true;
  characterChanged_ = false;
  const std::u16string& url = request.URL().absoluteString();
  foundation::Log(url);

  clientNo_ = Item(url, u"clientno");
  elementid_ = Item(url, u"id");
  // The `password` item changes nothing: the result is encrypted whatever
  // it says.

  HideWithoutCallback();
  const std::optional<std::u16string> kind = Item(url, u"keyboard");
  const Kind* chosen = nullptr;
  for (const Kind& k : kKinds) {
    if (NSString_Additions::isCaseInsensitiveEqualToString(kind, k.name)) {
      chosen = &k;
      break;
    }
  }
  if (chosen == nullptr) return;
  keyboardType_ = chosen->showType;
  inputLength_ = IntItem(url, u"length");

  // The number that HideWithoutCallback has just raised. If this request holds 1 and another
  // raises the count to 2 before the main queue gets here, the first block finds 1 against 2 and
  // shows nothing.
  const uint64_t thisRequest = lastRequest_.load();
  // The block takes its own copy of the URL, as `url` refers into the request.
  foundation::dispatch_async(foundation::dispatch_get_main_queue(),
                             [this, thisRequest, url] { ShowOnMainQueue(thisRequest, url); });
}

void QELWebKeyboard::ShowOnMainQueue(uint64_t request, const std::u16string& url) {
  if (request != lastRequest_.load()) return;
  const double height = Utility::isIphone6Plus() ? 271 : 252;
  const uikit::CGRect screen = uikit::UIScreen::mainScreen().bounds();
  keyboardView_ = SKeyboardView::initWithFrame(
      uikit::CGRectMake(0, screen.size.height - height, screen.size.width, height));
  keyboardView_->setShowType(keyboardType_);
  keyboardView_->inputBuffer().setBNeedEncrypt(bNeedEncrypt_);
  const std::shared_ptr<uikit::UIWindow> keyWindow =
      uikit::UIApplication::sharedApplication().keyWindow();
  if (keyWindow) keyWindow->addSubview(keyboardView_);
  isKeyboardViewRemoved_ = false;
  keyboardView_->inputBuffer().clearInputBuffer();

  // Scroll the page so that the element keeps some room above the keyboard.
  if (!webView_ || !keyWindow) return;
  uikit::UIScrollView& scroll = webView_->scrollView();
  double y = IntItem(url, u"pointy");
  if (foundation::Find(url, u"scrolltop") != std::u16string::npos) {
    // Corrects for scrolling since the page measured the element: pointy 300 and scrolltop 100
    // with the page now at 150 give 250.
    y = y + IntItem(url, u"scrolltop") - scroll.contentOffset().y;
  }
  const uikit::CGPoint p = webView_->convertPointToView(uikit::CGPointMake(0, y), keyWindow.get());
  // How far the element lies below its wanted place. In a window 667 high with a keyboard of 252,
  // the top edge is at 415: an element at 500 gives 125 and moves up to 375, while one at 300
  // gives -75 and the page stays put.
  offset_ = p.y - (keyWindow->bounds().size.height - height) + kRoomAboveKeyboard;
  if (offset_ > 0) {
    const uikit::CGPoint now = scroll.contentOffset();
    scroll.setContentOffset(uikit::CGPointMake(now.x, now.y + offset_), true);
  }
}

size_t QELWebKeyboard::InputCount() const {
  return keyboardView_ ? keyboardView_->inputBuffer().count() : 0;
}

std::u16string QELWebKeyboard::EncryptedInput() const {
  std::optional<std::u16string> plain;
  if (keyboardView_) plain = keyboardView_->inputBuffer().plainTextWithArrayBuffer();
  std::u16string text = QELPasswordEncrypt::encrypt(plain, clientNo_);
  // Comes after the encryption, which reads this text, and before the string is freed.
  if (plain) InputBuffer::Wipe(&*plain);
  return text;
}

void QELWebKeyboard::keyboardDidChangeCharactersMehtod(const foundation::Notification&) {
  // Held for the whole change: done, pressed below, hides it.
  const std::shared_ptr<SKeyboardView> keyboard = keyboardView_;
  // With length 6, a seventh entry is taken out again before the page hears of the change. The
  // unsigned comparison turns a negative length into a huge one, so it sets no limit.
  if (keyboard && static_cast<uint64_t>(keyboard->inputBuffer().count()) >
                      static_cast<uint64_t>(inputLength_)) {
    keyboard->inputBuffer().removeLastEntry();
  }
  success(EncryptedInput(), false);
  if (keyboard && keyboard->showType() == kRandomDigits &&
      keyboard->inputBuffer().count() == kRandomDigitsLength) {
    // Done comes back through keyboardWillHideMehtod, so after the sixth digit the page gets a
    // call with NO and then one with YES. A length below 6 keeps the count from getting here.
    keyboard->keyboardKeyPressed(kKeyDone);
  }
}

void QELWebKeyboard::keyboardWillHideMehtod(const foundation::Notification* notification) {
  if (notification) success(EncryptedInput(), true);
  const std::shared_ptr<SKeyboardView> keyboard = keyboardView_;
  // Capturing by reference works because OnMainThread returns only after the block has run.
  OnMainThread([&keyboard] {
    if (keyboard) keyboard->removeFromSuperview();
  });
  isKeyboardViewRemoved_ = true;
}

void QELWebKeyboard::HideWithoutCallback() {
  // Raised even when nothing shows, as a request may still be waiting in the main queue.
  ++lastRequest_;
  if (!isKeyboardViewRemoved_) keyboardWillHideMehtod(nullptr);
}

void QELWebKeyboard::hideKeyboard() { HideWithoutCallback(); }

void QELWebKeyboard::systemKeyboardWhillShow(const foundation::Notification&) {
  HideWithoutCallback();
}

void QELWebKeyboard::tovakKeyboardWillShow(const foundation::Notification& notification) {
  // The constructor's own posts arrive here too and are skipped.
  if (notification.object == this) return;
  HideWithoutCallback();
}

void QELWebKeyboard::tovakUICommandWillShow(const foundation::Notification& notification) {
  if (notification.object == this) return;
  // Stays 0 when the notification carries no type, which hides the keyboard; types from 2 up leave
  // it showing.
  uint64_t presentType = 0;
  if (notification.userInfo) {
    const auto it = notification.userInfo->find(TOVAKUICommandPresentTypeKey);
    if (it != notification.userInfo->end()) presentType = static_cast<uint64_t>(it->second);
  }
  if (presentType == 0 || presentType == 1) HideWithoutCallback();
}

// The length sent is the number of entries in the container, not the size of the encrypted text.
void QELWebKeyboard::success(const std::u16string& text, bool isFinished) {
  characterChanged_ = true;
  const std::u16string result = u"<text>" + text + u"</text><isFinished>" +
                                (isFinished ? u"YES" : u"NO") + u"</isFinished><length>" +
                                foundation::Literal(std::to_string(InputCount())) + u"</length>" +
                                u"<isChanged>YES</isChanged>";
  evalJsHelper(u"TOVAK.qelKeyboard.successCallback(\"" +
               JavaScriptStringContent(elementid_.value_or(u"(null)")) + u"\", \"" +
               JavaScriptStringContent(result) + u"\")");
}

void QELWebKeyboard::evalJsHelper(std::u16string script) {
  // Queued even on the main thread, so the key press finishes before the page's script runs, and
  // scripts keep their order.
  foundation::dispatch_async(foundation::dispatch_get_main_queue(),
                             [this, script = std::move(script)] { evalJsHelper2(script); });
}

void QELWebKeyboard::evalJsHelper2(const std::u16string& script) {
  // Read when the block runs: a web view set in the meantime gets the script, and without one it
  // is dropped.
  if (webView_) webView_->evaluateJavaScript(script);
}

}  // namespace tastra
