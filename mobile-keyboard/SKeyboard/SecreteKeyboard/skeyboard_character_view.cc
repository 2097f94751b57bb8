#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/key_codes.h"

namespace tastra {

DrawnKeyPad::TouchState& SKeyboardCharacterView::touchState() {
  static TouchState state;
  return state;
}

ControlKeyLook SKeyboardCharacterView::leftOfSpace() const {
  return PadKeyLook(kKeySymbols, u"#+123", kSymbolPadLabel, uikit::UIFont::systemFontOfSize(18));
}

ControlKeyLook SKeyboardCharacterView::rightOfSpace() const { return DoneKeyLook(); }

void SeletedStateButton::setSelected(bool selected) { UIButton::setSelected(selected); }

}  // namespace tastra
