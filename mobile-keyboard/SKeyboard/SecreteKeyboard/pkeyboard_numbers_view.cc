/*
 * Lays out a digit pad during a draw: drawRect takes the keys by name from a button table, places
 * them by the measures of DigitPadLayout and picks the bottom-left key from keyboardType_. A type
 * must be set before the draw that is to show it.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_numbers_view.h"

#include <optional>
#include <string>

#include "SKeyboard/SecreteKeyboard/digit_pad_keys.h"
#include "SKeyboard/SecreteKeyboard/keyboard_number_buttons.h"
#include "platform/foundation/string16.h"

namespace tastra {

using uikit::CGRectMake;
using uikit::UIButton;

namespace {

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

PKeyboardNumbersView::PKeyboardNumbersView(CGRect frame) : DigitPad(frame) {}

void PKeyboardNumbersView::drawRect(CGRect rect) {
  DigitPad::drawRect(rect);
  const DigitPadLayout layout(false);
  const CGFloat s = layout.strip;
  const CGFloat h = layout.rowHeight;
  const CGFloat c = layout.outer;
  const CGFloat m = layout.middle;
  const CGFloat r = layout.scale;
  const auto numberButtons = std::make_shared<KeyboardNumberButtons>();
  auto place = [&](const std::u16string& name, CGRect frame) {
    return placeKey(objectForKey(numberButtons->buttons(), name), frame);
  };

  // Three digit rows lie between the strip and the bottom row, which therefore starts at s + 3 *
  // h; with a strip of 36 and rows of 54 that is 198.
  addSubview(place(u"delete", CGRectMake(c + m, s + 3 * h, c, h)));
  addSubview(place(u"done_outer", CGRectMake(256 * r, 0, 64 * r, s)));
  if (const char16_t* name = BottomLeftKey(keyboardType_)) {
    addSubview(place(name, CGRectMake(0, s + 3 * h, c, h)));
  }
  addSubview(place(u"0", CGRectMake(c, s + 3 * h, m, h)));

  for (int64_t digit = 1; digit <= 9; ++digit) {
    const std::shared_ptr<UIButton> key =
        place(foundation::Literal(std::to_string(digit)), layout.Cell(digit, s));
    // Digit 1 gets the title band but no caption; 0 is added outside this loop and gets neither.
    SetTitleBand(key.get(), h);
    if (digit >= 2) AddCaption(key.get(), h, captionOf(digit));
    addSubview(key);
  }
}

}  // namespace tastra
