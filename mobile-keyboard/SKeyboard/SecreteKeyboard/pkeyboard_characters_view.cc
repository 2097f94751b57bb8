/*
 * Supplies a drawn key pad with its touch state, one static object shared by every instance, and
 * with the looks of two control keys, "123" left of space and "#+=" right of it.
 */
#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_characters_view.h"

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"

namespace tastra {

using uikit::UIFont;

DrawnKeyPad::TouchState& PKeyboardCharactersView::touchState() {
  static TouchState state;
  return state;
}

ControlKeyLook PKeyboardCharactersView::leftOfSpace() const {
  return PadKeyLook(kKeyNewLoginNumbers, u"123", kDigitPadLabel, UIFont::systemFontOfSize(18));
}

ControlKeyLook PKeyboardCharactersView::rightOfSpace() const {
  return PadKeyLook(kKeyNewLoginSymbols, u"#+=", std::nullopt, UIFont::boldSystemFontOfSize(18));
}

}  // namespace tastra
