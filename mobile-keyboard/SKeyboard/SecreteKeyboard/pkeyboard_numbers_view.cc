#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_numbers_view.h"

#include <optional>
#include <string>

#include "SKeyboard/Common/utility.h"
#include "SKeyboard/SecreteKeyboard/digit_pad_keys.h"
#include "SKeyboard/SecreteKeyboard/keyboard_number_buttons.h"
#include "platform/foundation/string16.h"
#include "platform/uikit/screen.h"

namespace tastra {

using uikit::CGRectMake;
using uikit::UIButton;

namespace {

// Layout values, from the main screen's width and the device class.
struct Layout {
  Layout() {
    const bool plus = Utility::isIphone6Plus();
    strip = plus ? 45 : 36;
    const CGFloat keyboard = plus ? 271 : 252;
    rowHeight = (keyboard - strip) * 0.25;  // fractions kept
    scale = uikit::UIScreen::mainScreen().bounds().size.width / 320;
    outer = 105 * scale;
    middle = 111 * scale;
  }
  CGFloat strip;
  CGFloat rowHeight;
  CGFloat scale;
  CGFloat outer;
  CGFloat middle;
};

// The name of the bottom-left key of a keyboard type; none for other types.
const char16_t* BottomLeftKey(int32_t keyboardType) {
  switch (keyboardType) {
    case 3:
      return u".";
    case 4:
      return u"X";
    case 5:
      return u"change";
    case 6:
      return u"ABC";
    default:
      return nullptr;
  }
}

}  // namespace

PKeyboardNumbersView::PKeyboardNumbersView(CGRect frame) : IKeyboardView(frame) {
  setBackgroundColor(uikit::UIColor::clearColor());
  setNumberToCharacters(DigitCaptions());
}

void PKeyboardNumbersView::drawRect(CGRect rect) {
  IKeyboardView::drawRect(rect);
  while (!subviews().empty()) subviews().back()->removeFromSuperview();
  const Layout layout;
  const CGFloat s = layout.strip;
  const CGFloat h = layout.rowHeight;
  const CGFloat c = layout.outer;
  const CGFloat m = layout.middle;
  const CGFloat r = layout.scale;
  const auto self = std::static_pointer_cast<PKeyboardNumbersView>(weak_from_this().lock());
  const auto numberButtons = std::make_shared<KeyboardNumberButtons>();
  const ButtonDictionary& buttons = numberButtons->buttons();
  auto place = [&](const std::u16string& name, CGRect frame) {
    const std::shared_ptr<UIButton> key = objectForKey(buttons, name);
    key->setFrame(frame);
    key->addTarget(self, &PKeyboardNumbersView::keyPressed, uikit::UIControlEventTouchUpInside);
    return key;
  };

  addSubview(place(u"delete", CGRectMake(c + m, s + 3 * h, c, h)));
  addSubview(place(u"done_outer", CGRectMake(256 * r, 0, 64 * r, s)));
  if (const char16_t* name = BottomLeftKey(keyboardType_)) {
    addSubview(place(name, CGRectMake(0, s + 3 * h, c, h)));
  }
  addSubview(place(u"0", CGRectMake(c, s + 3 * h, m, h)));

  for (int64_t digit = 1; digit <= 9; ++digit) {
    const CGFloat y = s + static_cast<CGFloat>((digit - 1) / 3) * h;
    CGRect cell;
    switch (digit % 3) {
      case 1:
        cell = CGRectMake(0, y, c, h);
        break;
      case 2:
        cell = CGRectMake(c, y, m, h);
        break;
      default:
        cell = CGRectMake(c + m, y, c, h);
        break;
    }
    const std::shared_ptr<UIButton> key = place(foundation::Literal(std::to_string(digit)), cell);
    SetTitleBand(key.get(), h);
    if (digit >= 2) {
      const auto caption = numberToCharacters_.find(digit);
      AddCaption(
          key.get(), h,
          caption == numberToCharacters_.end() ? std::nullopt : std::optional(caption->second));
    }
    addSubview(key);
  }
}

void PKeyboardNumbersView::keyPressed(UIButton* sender) {
  if (const std::shared_ptr<IKeyboardContainer> container = parentContainerView()) {
    container->keyboardKeyPressed(sender->tag());
  }
}

}  // namespace tastra
