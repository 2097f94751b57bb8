/*
 * Holds the key pads of the keyboard, shows one at a time and turns key codes into edits of the
 * input buffer. initWithFrame builds the pads and the background, and setShowType picks the pad to
 * open. Presses arrive in keyboardKeyPressed, which edits the buffer, switches pads or closes the
 * keyboard. Edits are mirrored in relativeTfd_ when it is set, and otherwise mostly announced by
 * notification. keyboardStack_ records the pads shown, so that Back can return to the one before.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_view.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "SKeyboard/Common/utility.h"
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/graphics.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"

namespace tastra {

namespace {

// What the text field shows for each protected character.
constexpr char16_t kMaskCharacter = u'\u25CF';

// Keyboard types of the fixed digit pads.
constexpr int32_t kMoneyPad = 3;
constexpr int32_t kIdentityPad = 4;
constexpr int32_t kAccountPad = 5;
constexpr int32_t kNewLoginPad = 6;

// Makes the pads inside an image context: a pad renders its key grounds
// into off-screen layers when it is made, relative to the current context,
// and outside any context would get none.
class PadMakingContext {
 public:
  // The size hardly matters, because the context only has to exist while the pads are made. Scale
  // 0 means the scale of the screen.
  PadMakingContext() { uikit::UIGraphicsBeginImageContextWithOptions(CGSize{1, 1}, false, 0); }
  ~PadMakingContext() { uikit::UIGraphicsEndImageContext(); }
  PadMakingContext(const PadMakingContext&) = delete;
  PadMakingContext& operator=(const PadMakingContext&) = delete;
};

}  // namespace

CGFloat SKeyboardView::StripHeight() { return Utility::isIphone6Plus() ? 45 : 36; }

SKeyboardView::SKeyboardView(Key, CGRect frame) : UIView(frame) { setClipsToBounds(false); }

// Construction takes two steps because MakePads hands the pads a shared_ptr to this view, and
// shared_from_this works only once a shared_ptr owns the object.
std::shared_ptr<SKeyboardView> SKeyboardView::initWithFrame(CGRect frame) {
  auto view = std::make_shared<SKeyboardView>(Key(), frame);
  view->MakePads();
  view->keyboardStack_ = std::make_shared<KeyboadStack>();
  // The buffer starts empty: a fresh container has no text field to take
  // text from.
  view->MakeBackground();
  // Shown until the first show type replaces it; not in the history.
  view->addSubview(view->charactersView_);
  view->charactersView_->setNeedsDisplay();
  return view;
}

SKeyboardView::~SKeyboardView() {
  // Keeps the notification center from holding on to a destroyed view.
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void SKeyboardView::MakePads() {
  const CGFloat width = frame().size.width;
  const CGFloat height = frame().size.height;
  const CGFloat strip = StripHeight();
  // The letter, number and symbol pads leave the strip at the top free; the fixed digit pads and
  // the new login pads cover the whole view.
  const CGRect belowStrip = uikit::CGRectMake(0, strip, width, height - strip);
  const CGRect whole = uikit::CGRectMake(0, 0, width, height);
  const std::shared_ptr<IKeyboardContainer> self =
      std::static_pointer_cast<SKeyboardView>(shared_from_this());

  // Must come before the first pad and lives to the end of the method, so all the pads are made
  // inside it.
  const PadMakingContext context;
  charactersView_ = std::make_shared<SKeyboardCharacterView>(belowStrip);
  charactersView_->setParentContainerView(self);
  numbersView_ = std::make_shared<SKeyboardNumbersView>(belowStrip);
  numbersView_->setParentContainerView(self);
  symbolsView_ = std::make_shared<SKeyboardSymbolsView>(belowStrip);
  symbolsView_->setParentContainerView(self);
  symbolsView_->setNeedsDisplay();
  const auto fixedPad = [&](int32_t keyboardType) {
    auto pad = std::make_shared<PKeyboardNumbersView>(whole);
    pad->setParentContainerView(self);
    pad->setKeyboardType(keyboardType);
    return pad;
  };
  numbersViewWithMoney_ = fixedPad(kMoneyPad);
  numbersViewWithIdentity_ = fixedPad(kIdentityPad);
  numbersViewWithAccount_ = fixedPad(kAccountPad);
  numbersViewWithNewLogin_ = fixedPad(kNewLoginPad);
  charactersViewWithNewLogin_ = std::make_shared<PKeyboardCharactersView>(whole);
  charactersViewWithNewLogin_->setParentContainerView(self);
  symbolsViewWithNewLogin_ = std::make_shared<PKeyboardSymbolsView>(whole);
  symbolsViewWithNewLogin_->setParentContainerView(self);
}

void SKeyboardView::MakeBackground() {
  const CGFloat width = frame().size.width;
  const CGFloat strip = StripHeight();
  auto background = std::make_shared<uikit::UIImageView>(bounds());
  background->setImage(uikit::UIImage::imageNamed(u"kb_bg1.png"));

  // Image views of missing images have no size.
  auto decoration = std::make_shared<uikit::UIImageView>(uikit::UIImage::imageNamed(u"kb_bg2"));
  // Rounds down to whole points: a strip of 45 gives 22, one of 36 gives 18.
  decoration->setCenter(uikit::CGPointMake(width / 2, std::floor(strip / 2)));
  background->addSubview(decoration);

  const std::shared_ptr<uikit::UIImage> lineImage = uikit::UIImage::imageNamed(u"kb_bg_line");
  auto line = std::make_shared<uikit::UIImageView>(
      uikit::CGRectMake(0, strip, width, lineImage ? lineImage->size().height : 0));
  line->setImage(lineImage);
  background->addSubview(line);

  addSubview(background);
  // Keeps the background beneath the pads whatever the order in which they were added.
  sendSubviewToBack(background.get());
}

// Values 3 to 6 match the keyboard types given to the fixed digit pads in MakePads. Any value
// without a case, such as 0, gives the letter pad.
std::shared_ptr<IKeyboardView> SKeyboardView::PadOfShowType(int32_t showType) const {
  switch (showType) {
    case 1:
      return numbersView_;
    case 2:
      return symbolsView_;
    case 3:
      return numbersViewWithMoney_;
    case 4:
      return numbersViewWithIdentity_;
    case 5:
      return numbersViewWithAccount_;
    case 6:
      return numbersViewWithNewLogin_;
    case 7:
      return charactersViewWithNewLogin_;
    case 8:
      return symbolsViewWithNewLogin_;
    default:
      return charactersView_;
  }
}

// Takes down whatever pad is showing, including the one from initWithFrame, then adds the chosen
// pad and records it. The stack is not cleared here, so pads of earlier show types stay in the
// history.
void SKeyboardView::setShowType(int32_t showType) {
  showType_ = showType;
  removeOtherKeyBordView();
  const std::shared_ptr<IKeyboardView> pad = PadOfShowType(showType);
  if (pad->superview()) return;
  // The symbols pad keeps its mode between showings, so it is set back to digits here.
  if (showType == 2) symbolsView_->setIsInnerNumberMode(true);
  addSubview(pad);
  bringSubviewToFront(pad.get());
  keyboardStack_->push(pad);
}

void SKeyboardView::removeOtherKeyBordView() {
  // Loops over a copy, because removeFromSuperview changes the view's own list.
  const std::vector<std::shared_ptr<uikit::UIView>> shown = subviews();
  for (const auto& view : shown) {
    // The cast picks out the pads; the background is a plain image view and stays.
    if (dynamic_cast<IKeyboardView*>(view.get())) view->removeFromSuperview();
  }
}

// Codes without a case of their own are taken as characters. Space and the symbol mode key do
// nothing here; the symbols pad handles its mode key itself.
void SKeyboardView::keyboardKeyPressed(int64_t keyCode) {
  switch (keyCode) {
    case kKeyDelete:
      return Delete();
    case kKeyNumbers:
      return SwitchTo(numbersView_);
    case kKeySymbols:
      return SwitchTo(symbolsView_);
    case kKeyCharacters:
      return SwitchTo(charactersView_);
    case kKeyNewLoginNumbers:
      return SwitchTo(numbersViewWithNewLogin_);
    case kKeyNewLoginSymbols:
      return SwitchTo(symbolsViewWithNewLogin_);
    case kKeyNewLoginCharacters:
      // The reset runs only on a real switch, before the pad is added, so it appears without
      // shift.
      return SwitchTo(charactersViewWithNewLogin_, [this] {
        charactersViewWithNewLogin_->setIsInShiftMode(false);
        charactersViewWithNewLogin_->setNeedsDisplay();
      });
    case kKeySpace:
    case kKeySymbolMode:
      return;
    case kKeyDone:
      // With a text field, giving up first responder closes the keyboard; without one, the
      // notification tells the owner to do it.
      if (relativeTfd_) {
        relativeTfd_->resignFirstResponder();
      } else {
        Post(qelKeyboardWillHideNotification);
      }
      return;
    case kKeyBack:
      return Back();
    default:
      return TypeCharacter(keyCode);
  }
}

void SKeyboardView::Delete() {
  if (!relativeTfd_) {
    if (bClearBufferWhileDeleting_) {
      inputBuffer_.clearInputBuffer();
      return;
    }
    inputBuffer_.removeLastEntry();
    Post(qelKeyboardDidChangeCharactersNotification);
    return;
  }
  // The flag works once: this delete empties the buffer and the field, and later ones remove a
  // single character again.
  if (bClearBufferWhileDeleting_) {
    inputBuffer_.clearInputBuffer();
    relativeTfd_->setText(u"");
    bClearBufferWhileDeleting_ = false;
    return;
  }
  // With nothing in the buffer the field is left alone, even if it shows text.
  if (inputBuffer_.count() == 0) return;
  inputBuffer_.removeLastEntry();
  std::u16string text = relativeTfd_->text();
  // Removes one UTF-16 unit. The mask character is a single unit, so three entries shown as three
  // marks become two of each.
  if (!text.empty()) text.pop_back();
  relativeTfd_->setText(std::move(text));
}

// Swaps the pad on top of the stack for another and records the new one. The old pad leaves the
// view but stays on the stack: after numbers and then symbols, Back finds numbers below. A pad
// already showing is left as it is and is not recorded twice.
void SKeyboardView::SwitchTo(const std::shared_ptr<IKeyboardView>& pad,
                             const std::function<void()>& beforeShowing) {
  if (pad->superview()) return;
  if (const KeyboadStack::Pad top = keyboardStack_->topObject()) top->removeFromSuperview();
  if (beforeShowing) beforeShowing();
  addSubview(pad);
  keyboardStack_->push(pad);
}

void SKeyboardView::Back() {
  // The top pad must leave the view before the pop, since afterwards topObject gives the pad
  // before it.
  if (const KeyboadStack::Pad top = keyboardStack_->topObject()) top->removeFromSuperview();
  keyboardStack_->pop();
  if (const KeyboadStack::Pad top = keyboardStack_->topObject()) addSubview(top);
}

// Adds one character to the buffer, then updates the field or posts a change. The local copy is
// wiped even when nothing was added, but only after appendCharacter has read it.
void SKeyboardView::TypeCharacter(int64_t keyCode) {
  // Codes outside the character table give no character and add nothing.
  std::u16string character = GetStringUsingIndex(static_cast<int32_t>(keyCode));
  const bool added = inputBuffer_.appendCharacter(character);
  InputBuffer::Wipe(&character);
  if (!added) return;
  if (!relativeTfd_) {
    Post(qelKeyboardDidChangeCharactersNotification);
    return;
  }
  // With encryption the field gets one mark per entry, so two marks become three and the typed
  // character never appears. Otherwise the field text is rebuilt from the whole buffer.
  if (inputBuffer_.bNeedEncrypt()) {
    relativeTfd_->setText(relativeTfd_->text() + kMaskCharacter);
    return;
  }
  std::optional<std::u16string> plain = inputBuffer_.plainTextWithArrayBuffer();
  relativeTfd_->setText(plain);
  // Comes after setText, which still needs the text.
  if (plain) InputBuffer::Wipe(&*plain);
}

void SKeyboardView::unShift() { charactersView_->unShift(); }

void SKeyboardView::setIsShowing(bool isShowing) {
  // Each showing starts with an empty buffer. Hiding leaves the entries, so they can still be read
  // afterwards.
  if (isShowing) inputBuffer_.clearInputBuffer();
  isShowing_ = isShowing;
}

void SKeyboardView::showView(const std::shared_ptr<uikit::UIView>& show,
                             const std::shared_ptr<uikit::UIView>& toDisappear,
                             uikit::UIView* parent) {
  // Set before the animation block begins, so the fade starts from transparent. All three
  // arguments must be non-null.
  show->setAlpha(0);
  uikit::UIView::beginAnimations(u"showSKeyboard");
  uikit::UIView::setAnimationDuration(0.1);
  uikit::UIView::setAnimationCurve(uikit::UIViewAnimationCurve::kLinear);
  toDisappear->setAlpha(0);
  parent->addSubview(show);
  show->setAlpha(1);
  toDisappear->removeFromSuperview();
  uikit::UIView::commitAnimations();
}

void SKeyboardView::appendCharacterUsingIndex(int64_t /*index*/) {}

void SKeyboardView::Post(const std::u16string& name) {
  // Passes this view as the sender, so observers can tell several keyboards apart.
  foundation::NotificationCenter::defaultCenter().postNotificationName(name, this);
}

}  // namespace tastra
