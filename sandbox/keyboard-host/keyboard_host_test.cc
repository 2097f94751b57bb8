// The keyboard end to end, in the host app with the sample bank page in the
// browser engine: the page's fields and scripts make keyboard requests,
// mouse presses on the keyboard's keys type, and what the page was called
// back with is read from the page.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "mobile-keyboard/SKeyboard/Common/base64.h"
#include "mobile-keyboard/SKeyboard/Common/exported_constants.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_view.h"
#include "mobile-keyboard/qel_web_keyboard.h"
#include "mobile-keyboard/testing/test_support.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/button.h"
#include "platform/uikit/keyboard.h"
#include "platform/webengine/engine.h"
#include "platform/webengine/web_page_qt.h"
#include "sandbox/keyboard-host/host_window.h"

namespace keyboard_host {
namespace {

using std::chrono::milliseconds;
using tastra::SKeyboardView;
using webengine::RunEventLoopUntil;

// The limit for each wait on the event loop; waits that return false are turned into failed
// expectations or null results.
constexpr milliseconds kWait(15000);
// Ends in "?", so the tests append their query items directly.
const std::string kRequestUrl = "https://bank.test/tovak/keyboard?";
// The sample page's client number ends in these five characters.
const std::string kClientSuffix = "27469";

std::string Utf8(const std::u16string& text) { return foundation::Utf8(text).value_or("?"); }

// The password block inside a result text: url-safe Base64 of the block
// encrypted with the tests' key pair.
std::string PasswordBlock(const std::string& text) {
  std::string standard = text;
  // The texts use their own substitutes: "*" for "+", "-" for "/" and "_" for the padding "=". The
  // common url-safe alphabet gives "-" and "_" other meanings, so a ready-made decoder for it
  // would misread them.
  for (char& c : standard) {
    if (c == '*') c = '+';
    if (c == '-') c = '/';
    if (c == '_') c = '=';
  }
  const std::optional<foundation::Data> cipher =
      tastra::Base64::decode(foundation::Literal(standard));
  // A failed step returns its name as the block, so the comparison in the test shows where it went
  // wrong.
  if (!cipher) return "<not Base64>";
  const std::optional<foundation::Data> block = tastra::test::DecryptWithTestKey(*cipher);
  if (!block) return "<not decryptable>";
  return std::string(block->begin(), block->end());
}

class KeyboardHostTest : public testing::Test {
 protected:
  // Each test gets a fresh window and page, but the bridge and the main queue are shared by the
  // whole process; the window's destructor hides the keyboard and empties the queue between tests.
  KeyboardHostTest() : host(KEY_IMAGES_DIR) {
    host.show();
    host.load(u"file://" SAMPLE_PAGE);
    // A failed load also counts as ended, so the wait does not run to its limit and the second
    // condition tells success from failure.
    loaded =
        RunEventLoopUntil([&] { return host.loadsEnded() > 0; }, kWait) && host.lastLoadSucceeded();
  }

  // Waits by running the event loop, so blocks queued on the main queue may run during the call as
  // well. A keyboard can therefore appear or go while a script is being evaluated.
  std::string Eval(const std::string& script) {
    bool done = false;
    std::optional<std::u16string> result;
    host.webView().evaluateJavaScript(foundation::Literal(script),
                                      [&](std::optional<std::u16string> value) {
                                        result = std::move(value);
                                        done = true;
                                      });
    EXPECT_TRUE(RunEventLoopUntil([&] { return done; }, kWait)) << script;
    return result ? Utf8(*result) : "<no value>";
  }

  // Everything the bridge was asked to do so far has reached the page.
  void Settle() {
    // The drain hands the queued scripts to the page; the trivial script after it then acts as a
    // marker, relying on the page to evaluate scripts in the order given.
    foundation::dispatch_get_main_queue().drain();
    Eval("0");
  }

  // Waits until the page has drawn `count` more frames.
  void Frames(int count) {
    // The first step is taken at once and each further one in an animation frame: Frames(2) counts
    // from 2 to 1 immediately and to 0 in the next frame's callback.
    Eval("window.framesLeft = " + std::to_string(count) +
         "; (function next() { if (--window.framesLeft > 0) requestAnimationFrame(next); })()");
    EXPECT_TRUE(RunEventLoopUntil([&] { return Eval("String(window.framesLeft)") == "0"; }, kWait));
  }

  // The keyboard container in the key window, or none.
  std::shared_ptr<SKeyboardView> Keyboard() const {
    // The key window also holds the web view, so the keyboard is picked out by its type.
    for (const auto& view : host.keyWindow()->subviews()) {
      if (auto keyboard = std::dynamic_pointer_cast<SKeyboardView>(view)) return keyboard;
    }
    return nullptr;
  }
  std::shared_ptr<SKeyboardView> WaitForKeyboard() {
    // The result of the wait is not checked here: on a timeout the function returns null, which
    // the tests assert against.
    RunEventLoopUntil([&] { return Keyboard() != nullptr; }, kWait);
    return Keyboard();
  }

  // Starts a keyboard request from the page's script; the host recognises
  // it as the page's own.
  void Request(const std::string& query) {
    // The query is placed inside a single-quoted script string, so an apostrophe or a backslash in
    // it must be percent-encoded. The call does not wait; the request reaches the host while the
    // event loop runs.
    host.webView().evaluateJavaScript(
        foundation::Literal("location.href = '" + kRequestUrl + query + "'"));
  }
  // The user taps the field.
  void TapField(const std::string& id) {
    // Runs the page's own click handling, which builds the request from the field, unlike Request,
    // where the test writes the query.
    host.webView().evaluateJavaScript(
        foundation::Literal("document.getElementById('" + id + "').click()"));
  }

  // A mouse click on the keyboard at a point of the window.
  void Click(uikit::CGPoint point) {
    // The widget's position is in the window's coordinates, so subtracting it gives the local
    // point: with the widget at y 415, window y 500 becomes 85. The two assertions keep a click
    // from being sent to a hidden keyboard or beside it.
    KeyboardWidget& widget = host.keyboard();
    ASSERT_TRUE(widget.isVisible());
    const QPointF local(point.x - widget.x(), point.y - widget.y());
    ASSERT_TRUE(widget.rect().contains(local.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, local, widget.mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so both the press and the release have been handled when Click
    // returns.
    QApplication::sendEvent(&widget, &press);
    // The last button argument is the state after the event, hence no button for a release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget.mapToGlobal(local),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
  }

  // The shown pad's button with that title (or tag, for an empty title).
  uikit::UIButton* Key(const std::u16string& title, int64_t tag = 0) {
    // Searches by title, so a digit is found wherever the pad has put it. The pointer belongs to
    // the pad and should be used at once, since a key press can take the pad away. Without a
    // keyboard or a matching key the result is null.
    const std::shared_ptr<SKeyboardView> keyboard = Keyboard();
    if (!keyboard) return nullptr;
    for (const auto& view : keyboard->subviews()) {
      if (!dynamic_cast<tastra::IKeyboardView*>(view.get())) continue;
      for (const auto& key : view->subviews()) {
        auto* button = dynamic_cast<uikit::UIButton*>(key.get());
        if (!button) continue;
        if (title.empty() ? button->tag() == tag
                          : button->titleForState(uikit::UIControlStateNormal) == title) {
          return button;
        }
      }
    }
    return nullptr;
  }
  void ClickKey(uikit::UIButton* key) {
    // A failed assertion leaves only this helper, not the test that called it, so Type goes on
    // with its next character.
    ASSERT_NE(key, nullptr);
    const uikit::CGRect b = key->bounds();
    // Takes the middle of the key in its own coordinates; a null target view converts the point to
    // the window's, which is what Click expects.
    Click(
        key->convertPointToView(uikit::CGPointMake(b.size.width / 2, b.size.height / 2), nullptr));
  }
  // Clicks the keys of the characters on a digit pad.
  void Type(const std::string& characters) {
    // Each key is looked up anew, because the click before it may have changed what is shown.
    for (char c : characters) ClickKey(Key(std::u16string(1, static_cast<char16_t>(c))));
  }
  void Done() { ClickKey(Key(u"", tastra::kKeyDone)); }
  // Clicks the letters on the standard letter pad, which draws them itself.
  void TypeLetters(const std::string& letters) {
    // These letters have no button to look up, so the pad's own map from areas to codes gives the
    // place to click.
    const std::shared_ptr<SKeyboardView> keyboard = Keyboard();
    ASSERT_NE(keyboard, nullptr);
    const tastra::SKeyboardCharacterView& pad = *keyboard->charactersView();
    for (char c : letters) {
      // Codes run on from 10 for "a": "p" is 10 + 15 = 25 and "y" is 10 + 24 = 34.
      const int64_t code = 10 + (c - 'a');
      bool found = false;
      for (const auto& [rect, tag] : pad.rectToTag()) {
        if (tag != code) continue;
        Click(pad.convertPointToView(uikit::CGPointMake(rect.origin.x + rect.size.width / 2,
                                                        rect.origin.y + rect.size.height / 2),
                                     nullptr));
        found = true;
        break;
      }
      // A letter without an area on the pad fails here and ends the typing, with the letter in the
      // message.
      ASSERT_TRUE(found) << c;
    }
  }

  // The callbacks so far, as "isFinished length isChanged" each, joined by
  // ",".
  std::string Calls() {
    // Two digits typed give "NO 1 YES,NO 2 YES"; a result the page could not read appears as
    // "malformed". With no callbacks the text is empty.
    return Eval(
        "TOVAK.qelKeyboard.calls.map(function(c) { return c.malformed !== undefined ?"
        " 'malformed' : [c.isFinished, c.length, c.isChanged].join(' '); }).join(',')");
  }
  std::string WaitForCalls(size_t count) {
    const std::string script = "String(TOVAK.qelKeyboard.calls.length)";
    // The number has to match exactly, so a surplus callback runs the wait to its limit. The list
    // is returned either way, and the caller's comparison then shows what did arrive.
    RunEventLoopUntil([&] { return Eval(script) == std::to_string(count); }, kWait);
    return Calls();
  }
  std::string CallText(int index) {
    return Eval("TOVAK.qelKeyboard.calls[" + std::to_string(index) + "].text");
  }
  std::string LastText() {
    return Eval("TOVAK.qelKeyboard.calls[TOVAK.qelKeyboard.calls.length - 1].text");
  }

  HostWindow host;
  bool loaded = false;
};

TEST_F(KeyboardHostTest, RandomDigitsOfLengthSixFinishByThemselves) {
  ASSERT_TRUE(loaded);
  // The kind is in capitals here and in small letters in other tests; both must give the digit
  // pad.
  Request("clientno=8301527469&id=pwd-number&password=true&keyboard=NUMBER&length=6&pointy=100");
  const std::shared_ptr<SKeyboardView> keyboard = WaitForKeyboard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->showType(), 1);
  EXPECT_EQ(keyboard->numbersView()->superview(), keyboard.get());
  // The keyboard is 252 points high at the bottom of a 667 point screen, so its top is at 667 -
  // 252 = 415.
  EXPECT_EQ(keyboard->frame(), uikit::CGRectMake(0, 415, 375, 252));
  EXPECT_TRUE(keyboard->inputBuffer().bNeedEncrypt());

  Type("135790");
  // Six digits make seven callbacks: one for each key, then one marked finished with the same
  // length, though no done key was pressed.
  EXPECT_EQ(WaitForCalls(7), "NO 1 YES,NO 2 YES,NO 3 YES,NO 4 YES,NO 5 YES,NO 6 YES,YES 6 YES");
  EXPECT_EQ(Keyboard(), nullptr) << "done took the keyboard away";
  EXPECT_FALSE(host.keyboard().isVisible());
  // Base64 turns 128 bytes into 43 groups of four characters, 172 in all, however many digits were
  // typed.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(CallText(i).size(), 172u) << i;
  // The block is "AAA", the last five characters of the client number and then the text typed.
  EXPECT_EQ(PasswordBlock(LastText()), "AAA" + kClientSuffix + "135790");
  // Each callback carries the text as it stood then: index 2 is the third, after "135".
  EXPECT_EQ(PasswordBlock(CallText(2)), "AAA" + kClientSuffix + "135");
}

TEST_F(KeyboardHostTest, LengthFourRemovesTheFifthDigit) {
  ASSERT_TRUE(loaded);
  Request("clientno=8301527469&id=pwd-number&keyboard=number&length=4");
  ASSERT_NE(WaitForKeyboard(), nullptr);
  Type("24680");
  // The fifth key still makes a callback, but the length stays 4 and the text below is still
  // "2468".
  EXPECT_EQ(WaitForCalls(5), "NO 1 YES,NO 2 YES,NO 3 YES,NO 4 YES,NO 4 YES");
  EXPECT_NE(Keyboard(), nullptr) << "a random digit pad of length 4 does not finish by itself";
  EXPECT_EQ(PasswordBlock(LastText()), "AAA" + kClientSuffix + "2468");
  Done();
  EXPECT_EQ(WaitForCalls(6), "NO 1 YES,NO 2 YES,NO 3 YES,NO 4 YES,NO 4 YES,YES 4 YES");
  EXPECT_EQ(PasswordBlock(LastText()), "AAA" + kClientSuffix + "2468");
  EXPECT_EQ(Keyboard(), nullptr);
}

TEST_F(KeyboardHostTest, DigitsWithADotFinishOnlyOnDone) {
  ASSERT_TRUE(loaded);
  TapField("pwd-amount");  // number_dot, length 20
  const std::shared_ptr<SKeyboardView> keyboard = WaitForKeyboard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->numbersViewWithMoney()->superview(), keyboard.get());
  Type("3.1415");
  EXPECT_EQ(WaitForCalls(6), "NO 1 YES,NO 2 YES,NO 3 YES,NO 4 YES,NO 5 YES,NO 6 YES");
  Type("9");
  // The "9" takes the length to 7 and the delete key takes it back to 6, and each of the two
  // presses calls the page back.
  ClickKey(Key(u"", tastra::kKeyDelete));
  EXPECT_EQ(WaitForCalls(8),
            "NO 1 YES,NO 2 YES,NO 3 YES,NO 4 YES,NO 5 YES,NO 6 YES,"
            "NO 7 YES,NO 6 YES");
  EXPECT_NE(Keyboard(), nullptr);
  Done();
  // Compares the last callback alone. The wait is evaluated before the argument of substr, so
  // Calls() sees the same nine entries and finds their last comma.
  EXPECT_EQ(WaitForCalls(9).substr(Calls().rfind(',') + 1), "YES 6 YES");
  EXPECT_EQ(PasswordBlock(LastText()), "AAA" + kClientSuffix + "3.1415");
  // The page's own row for the field must show the finished state too, not just the recorded
  // callback.
  EXPECT_EQ(Eval("document.getElementById('pwd-amount').closest('.field')"
                 ".querySelector('.finished').textContent"),
            "YES");
}

TEST_F(KeyboardHostTest, LettersOnTheNormalKeyboard) {
  ASSERT_TRUE(loaded);
  TapField("pwd-normal");  // normal, length 20
  const std::shared_ptr<SKeyboardView> keyboard = WaitForKeyboard();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->charactersView()->superview(), keyboard.get());
  // Three letters give three callbacks; the length allowed is 20, so the keyboard stays until the
  // done key.
  TypeLetters("pay");
  EXPECT_EQ(WaitForCalls(3), "NO 1 YES,NO 2 YES,NO 3 YES");
  Done();
  EXPECT_EQ(WaitForCalls(4), "NO 1 YES,NO 2 YES,NO 3 YES,YES 3 YES");
  EXPECT_EQ(PasswordBlock(LastText()), "AAA" + kClientSuffix + "pay");
  EXPECT_EQ(Keyboard(), nullptr);
}

// The change key of the digit pad leads to the letters, whose symbols key
// leads to the symbol pad in number mode.
TEST_F(KeyboardHostTest, KeysSwitchPadsWhileTyping) {
  ASSERT_TRUE(loaded);
  TapField("pwd-account");  // number_change, length 19
  const std::shared_ptr<SKeyboardView> keyboard = WaitForKeyboard();
  ASSERT_NE(keyboard, nullptr);
  Type("12");
  ClickKey(Key(u"", tastra::kKeyCharacters));
  // The pads change inside the same keyboard view, so `keyboard` stays valid and what has been
  // typed is kept.
  ASSERT_EQ(keyboard->charactersView()->superview(), keyboard.get());
  TypeLetters("ab");
  ClickKey(Key(u"", tastra::kKeySymbols));
  const tastra::SKeyboardSymbolsView& symbols = *keyboard->symbolsView();
  ASSERT_EQ(symbols.superview(), keyboard.get());
  // Tag 255 + 6 = 261 is the key that types "7", as the block at the end confirms.
  const uikit::CGRect seven = symbols.retriveRectByTag(255 + 6);
  Click(symbols.convertPointToView(uikit::CGPointMake(seven.origin.x + seven.size.width / 2,
                                                      seven.origin.y + seven.size.height / 2),
                                   nullptr));
  Done();
  // Two digits, two letters and one more digit make five callbacks and done makes the sixth; the
  // keys that change pads add none.
  EXPECT_EQ(WaitForCalls(6), "NO 1 YES,NO 2 YES,NO 3 YES,NO 4 YES,NO 5 YES,YES 5 YES");
  EXPECT_EQ(PasswordBlock(LastText()), "AAA" + kClientSuffix + "12ab7");
}

TEST_F(KeyboardHostTest, NoLengthNoClientNumberTypeNothing) {
  ASSERT_TRUE(loaded);
  Request("id=pwd-identity&keyboard=Number_X");
  ASSERT_NE(WaitForKeyboard(), nullptr);
  Type("7X");
  // Without a length item nothing is taken into the text: each press calls back, but the length
  // stays 0.
  EXPECT_EQ(WaitForCalls(2), "NO 0 YES,NO 0 YES");
  // With no client number the block holds "11111" in place of its last five characters, and no
  // typed text follows.
  EXPECT_EQ(PasswordBlock(LastText()), "AAA11111");
}

TEST_F(KeyboardHostTest, TheElementIdentifierReachesThePageUnchanged) {
  ASSERT_TRUE(loaded);
  // A double quote, a backslash, U+2028, a line feed and an apostrophe.
  Request("id=%22a%5Cb%E2%80%A8c%0Ad%27e&keyboard=number_change&length=19");
  ASSERT_NE(WaitForKeyboard(), nullptr);
  Type("5");
  EXPECT_EQ(WaitForCalls(1), "NO 1 YES");
  // The identifier passes through percent-decoding and then through a script string on its way
  // back, and both must leave it whole. The literal is split before "c" because that is a
  // hexadecimal digit and would be read into the \xA8 escape.
  EXPECT_EQ(Eval("TOVAK.qelKeyboard.calls[0].id"),
            "\"a\\b\xE2\x80\xA8"
            "c\nd'e");
}

TEST_F(KeyboardHostTest, ASecondRequestHidesTheFirstWithoutACallback) {
  ASSERT_TRUE(loaded);
  TapField("pwd-amount");
  // Holding the first keyboard keeps it alive after it is hidden, so its superview can still be
  // checked and a new keyboard cannot turn up at the same address.
  const std::shared_ptr<SKeyboardView> first = WaitForKeyboard();
  ASSERT_NE(first, nullptr);
  Type("1");
  EXPECT_EQ(WaitForCalls(1), "NO 1 YES");

  TapField("pwd-identity");
  ASSERT_TRUE(
      RunEventLoopUntil([&] { return Keyboard() != nullptr && Keyboard() != first; }, kWait));
  EXPECT_EQ(first->superview(), nullptr);
  const std::shared_ptr<SKeyboardView> second = Keyboard();
  EXPECT_EQ(second->inputBuffer().count(), 0u);
  EXPECT_EQ(second->numbersViewWithIdentity()->superview(), second.get());
  // Lets a late callback arrive before the list is compared; without it the check could pass too
  // early.
  Settle();
  EXPECT_EQ(Calls(), "NO 1 YES") << "no callback for the hidden keyboard";
  Type("2");
  // The second entry has length 1 again, because the new keyboard starts with an empty buffer.
  EXPECT_EQ(WaitForCalls(2), "NO 1 YES,NO 1 YES");
  EXPECT_EQ(Eval("TOVAK.qelKeyboard.calls[1].id"), "pwd-identity");
}

TEST_F(KeyboardHostTest, AnUnknownKindHidesAndShowsNothing) {
  ASSERT_TRUE(loaded);
  // The second round has no keyboard item at all, which must act like a kind that is not known.
  for (const std::string& kind : {std::string("keyboard=qwerty&"), std::string()}) {
    // A keyboard is shown first, so that the request has something to hide.
    TapField("pwd-amount");
    ASSERT_NE(WaitForKeyboard(), nullptr);
    Request(kind + "id=pwd-amount&length=6");
    ASSERT_TRUE(RunEventLoopUntil([&] { return Keyboard() == nullptr; }, kWait)) << kind;
    // Showing goes through the main queue, so a keyboard queued by the request would come up only
    // now; hence the second check.
    Settle();
    EXPECT_EQ(Keyboard(), nullptr);
    EXPECT_FALSE(host.keyboard().isVisible());
  }
  EXPECT_EQ(Calls(), "");
}

// Requests that come faster than the main queue shows their keyboards: the
// last one wins, and a hide drops one that has not shown yet.
TEST_F(KeyboardHostTest, OnlyTheLastOfQuickRequestsShows) {
  ASSERT_TRUE(loaded);
  tastra::QELWebKeyboard& bridge = tastra::QELWebKeyboard::shareInstance();
  const auto request = [](const char* kind) {
    return foundation::NSURLRequest(foundation::NSURL(
        foundation::Literal(kRequestUrl + "id=pwd-amount&length=9&keyboard=" + kind)));
  };
  // The bridge is called directly and the event loop does not run between the calls, so both
  // requests are waiting when the queue is drained.
  bridge.showKeyboardWithRequest(request("number_x"));
  bridge.showKeyboardWithRequest(request("number_dot"));
  foundation::dispatch_get_main_queue().drain();
  std::vector<std::shared_ptr<SKeyboardView>> shown;
  for (const auto& view : host.keyWindow()->subviews()) {
    if (auto keyboard = std::dynamic_pointer_cast<SKeyboardView>(view)) shown.push_back(keyboard);
  }
  ASSERT_EQ(shown.size(), 1u);
  // Type 3 is the pad with the dot, so the later request has won.
  EXPECT_EQ(shown[0]->showType(), 3);

  bridge.showKeyboardWithRequest(request("number"));
  // The hide comes while the showing is still queued, and the drain after it must not bring the
  // keyboard up.
  bridge.hideKeyboard();
  foundation::dispatch_get_main_queue().drain();
  EXPECT_EQ(Keyboard(), nullptr);
}

// Notifications of the system and of the host's web framework.
TEST_F(KeyboardHostTest, OtherKeyboardsAndUICommandsHideTheKeyboard) {
  ASSERT_TRUE(loaded);
  struct Case {
    const char* name;
    std::u16string notification;
    std::optional<foundation::UserInfo> userInfo;
    bool hides;
  };
  const std::u16string command = tastra::TOVAKUICommandWillShowNotification;
  const std::u16string type = tastra::TOVAKUICommandPresentTypeKey;
  // A command hides the keyboard for present types 0 and 1 and when the type or the whole user
  // info is absent; 2 and -1 leave it. The other two notifications hide it without any user info.
  const Case cases[] = {
      {"UI command of present type 2", command, foundation::UserInfo{{type, 2}}, false},
      {"UI command of present type 1", command, foundation::UserInfo{{type, 1}}, true},
      {"UI command of present type 0", command, foundation::UserInfo{{type, 0}}, true},
      {"UI command without user info", command, std::nullopt, true},
      {"UI command without a present type", command, foundation::UserInfo{}, true},
      {"UI command of present type -1", command, foundation::UserInfo{{type, -1}}, false},
      {"another keyboard", tastra::kTOVAKKeyboardWillShowNotification, std::nullopt, true},
      {"the system keyboard", uikit::UIKeyboardWillShowNotification, std::nullopt, true},
  };
  // Its address serves as a sender that is not the bridge, since posts by the bridge itself are
  // ignored.
  const int sender = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TapField("pwd-amount");
    ASSERT_NE(WaitForKeyboard(), nullptr);
    foundation::NotificationCenter::defaultCenter().postNotificationName(c.notification, &sender,
                                                                         c.userInfo);
    // Checked straight after the post, without running the event loop: the keyboard has to be gone
    // by the time the post returns.
    EXPECT_EQ(Keyboard() == nullptr, c.hides);
  }
  // The bridge's own posts of these notifications are ignored.
  const tastra::QELWebKeyboard* bridge = &tastra::QELWebKeyboard::shareInstance();
  TapField("pwd-amount");
  ASSERT_NE(WaitForKeyboard(), nullptr);
  foundation::NotificationCenter::defaultCenter().postNotificationName(
      tastra::kTOVAKKeyboardWillShowNotification, bridge);
  EXPECT_NE(Keyboard(), nullptr);
  tastra::QELWebKeyboard::shareInstance().hideKeyboard();
  EXPECT_EQ(Keyboard(), nullptr);
  Settle();
  EXPECT_EQ(Calls(), "") << "none of these calls the page back";
}

// Where the element stands decides whether the page scrolls: it keeps 40
// points above the keyboard's top edge (667 - 252 = 415).
TEST_F(KeyboardHostTest, ThePageScrollsWhenTheElementWouldStandTooLow) {
  ASSERT_TRUE(loaded);
  struct Case {
    const char* name;
    double offset;  // the page's scroll position at the request
    std::string items;
    double after;
  };
  // An element at 375 ends its 40 points exactly at 415, so nothing moves; at 376 the page scrolls
  // by 1. With a scrolltop, pointy and scrolltop together give the place in the page: 175 + 300 =
  // 475, which at offset 100 stands at 375 and stays, while 176 stands at 376 and takes the offset
  // to 101.
  const Case cases[] = {
      {"no scrolltop, 40 points above", 0, "pointy=375", 0},
      {"no scrolltop, one point lower", 0, "pointy=376", 1},
      {"no scrolltop, pointy alone", 100, "pointy=376", 101},
      {"scrolltop 300 at offset 100, 40 points above", 100, "pointy=175&scrolltop=300", 100},
      {"scrolltop 300 at offset 100, one point lower", 100, "pointy=176&scrolltop=300", 101},
  };
  uikit::UIScrollView& scroll = host.webView().scrollView();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scroll.setContentOffset(uikit::CGPointMake(0, c.offset), false);
    ASSERT_TRUE(RunEventLoopUntil([&] { return scroll.contentOffset().y == c.offset; }, kWait));
    Request("id=x&keyboard=number_dot&length=20&" + c.items);
    ASSERT_NE(WaitForKeyboard(), nullptr);
    // When no scroll is expected the offset is right from the start, and waiting for it would
    // prove nothing.
    if (c.after != c.offset) {
      EXPECT_TRUE(RunEventLoopUntil([&] { return scroll.contentOffset().y == c.after; }, kWait));
    } else {
      // Long enough for a scroll to have begun and ended.
      Frames(10);
    }
    EXPECT_EQ(scroll.contentOffset().y, c.after);
    // Hides the keyboard so that the next case waits for its own.
    tastra::QELWebKeyboard::shareInstance().hideKeyboard();
  }
}

TEST_F(KeyboardHostTest, TheRequestIsLoggedAsText) {
  ASSERT_TRUE(loaded);
  testing::internal::CaptureStderr();
  // Decoded, the identifier is "%d%s%n%@", which are format directives. The log must hold the URL
  // exactly as sent, so the text must not be used as a format.
  Request("id=%25d%25s%25n%25@&keyboard=number_dot&length=3");
  const bool shown = WaitForKeyboard() != nullptr;
  // The capture is ended before the assertion, so a keyboard that does not show cannot leave
  // standard error captured for later tests.
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(shown);
  EXPECT_NE(log.find(kRequestUrl + "id=%25d%25s%25n%25@&keyboard=number_dot&length=3\n"),
            std::string::npos)
      << log;
}

TEST_F(KeyboardHostTest, ScreenshotOfThePageWithTheKeyboard) {
  ASSERT_TRUE(loaded);
  // Read before the tap, because the page may scroll once the keyboard is up.
  const double pointy = std::stod(Eval(
      "String(Math.round(document.getElementById('pwd-account').getBoundingClientRect().top))"));
  TapField("pwd-account");  // number_change
  ASSERT_NE(WaitForKeyboard(), nullptr);
  Type("62");
  WaitForCalls(2);
  // The page scrolls the field into view above the keyboard, as far as it
  // can.
  const double room =
      std::stod(Eval("String(document.documentElement.scrollHeight - innerHeight)"));
  // With pointy at 500 the page should scroll by 500 - 415 + 40 = 125, but if only 80 points are
  // left to scroll it stops at 80.
  const double wanted = std::min(room, pointy - 415 + 40);
  EXPECT_TRUE(RunEventLoopUntil(
      [&] { return host.webView().scrollView().contentOffset().y == wanted; }, kWait));
  // Gives the page time to draw at its new offset before the window is grabbed.
  Frames(2);
  const QImage shot = host.grab().toImage();
  ASSERT_TRUE(shot.save(BUILD_DIR "/keyboard_host.png"));
  // The page above the keyboard, the keyboard at the bottom.
  const QImage page = webengine::WidgetOf(host.webView().page())->grab().toImage();
  const QImage keyboard = host.keyboard().grab().toImage();
  ASSERT_EQ(shot.devicePixelRatio(), page.devicePixelRatio());
  ASSERT_EQ(shot.devicePixelRatio(), keyboard.devicePixelRatio());
  // Points are in widget coordinates and pixelColor takes image pixels, so each point is
  // multiplied by the device pixel ratio.
  const int scale = static_cast<int>(shot.devicePixelRatio());
  // All three lie above y 415, where the page is not covered by the keyboard.
  for (const QPoint& p : {QPoint(2, 2), QPoint(187, 200), QPoint(370, 400)}) {
    EXPECT_EQ(shot.pixelColor(p * scale), page.pixelColor(p * scale)) << p.x() << "," << p.y();
  }
  const QPoint keyboardAt = host.keyboard().pos();
  // These points count from the widget's own corner, so its position is added for the window's
  // picture and left out for the widget's.
  for (const QPoint& p : {QPoint(187, 18), QPoint(20, 60), QPoint(360, 240)}) {
    EXPECT_EQ(shot.pixelColor((keyboardAt + p) * scale), keyboard.pixelColor(p * scale))
        << p.x() << "," << p.y();
  }
}

}  // namespace
}  // namespace keyboard_host

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Created after the test flags have been taken from the arguments and before a fixture opens a
  // window, which needs a running application.
  webengine::Application app;
  return RUN_ALL_TESTS();
}
