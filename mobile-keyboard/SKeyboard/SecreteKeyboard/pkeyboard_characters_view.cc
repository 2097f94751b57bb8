#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_characters_view.h"

namespace tastra {

using uikit::UIFont;

DrawnKeyPad::TouchState& PKeyboardCharactersView::touchState() {
  static TouchState state;
  return state;
}

ControlKeyLook PKeyboardCharactersView::leftOfSpace() const {
  return PadKeyLook(1011, u"123", kDigitPadLabel, UIFont::systemFontOfSize(18));
}

ControlKeyLook PKeyboardCharactersView::rightOfSpace() const {
  return PadKeyLook(1012, u"#+=", std::nullopt, UIFont::boldSystemFontOfSize(18));
}

}  // namespace tastra
