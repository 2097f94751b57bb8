#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"

namespace tastra {

DrawnKeyPad::TouchState& SKeyboardCharacterView::touchState() {
  static TouchState state;
  return state;
}

ControlKeyLook SKeyboardCharacterView::leftOfSpace() const {
  return PadKeyLook(1004, u"#+123", kSymbolPadLabel, uikit::UIFont::systemFontOfSize(18));
}

ControlKeyLook SKeyboardCharacterView::rightOfSpace() const { return DoneKeyLook(); }

void SeletedStateButton::setSelected(bool selected) { UIButton::setSelected(selected); }

}  // namespace tastra
