#include "mobile-keyboard/SKeyboard/SecreteKeyboard/skeyboard_character_view.h"

namespace tastra {

using uikit::UIColor;
using uikit::UIFont;

DrawnKeyPad::TouchState& SKeyboardCharacterView::touchState() {
  static TouchState state;
  return state;
}

ControlKeyLook SKeyboardCharacterView::leftOfSpace() const {
  return {1004,
          u"#+123",
          kSymbolPadLabel,
          {{uikit::UIControlStateNormal, u"key_mood_normal"},
           {uikit::UIControlStateHighlighted, u"key_mood_pressed"}},
          {},
          {{uikit::UIControlStateNormal, UIColor::whiteColor()},
           {uikit::UIControlStateHighlighted, UIColor::blackColor()},
           {uikit::UIControlStateSelected, UIColor::blackColor()}},
          UIFont::systemFontOfSize(18)};
}

ControlKeyLook SKeyboardCharacterView::rightOfSpace() const {
  return {1006,
          kDoneTitle,
          std::nullopt,
          {{uikit::UIControlStateNormal, u"key_mood_normal"},
           {uikit::UIControlStateHighlighted, u"key_mood_pressed"}},
          {},
          {{uikit::UIControlStateNormal, UIColor::whiteColor()},
           {uikit::UIControlStateHighlighted, UIColor::whiteColor()}},
          UIFont::boldSystemFontOfSize(18),
          uikit::UIControlEventTouchDown};
}

void SeletedStateButton::setSelected(bool selected) { UIButton::setSelected(selected); }

}  // namespace tastra
