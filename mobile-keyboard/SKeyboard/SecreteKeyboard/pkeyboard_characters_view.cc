#include "mobile-keyboard/SKeyboard/SecreteKeyboard/pkeyboard_characters_view.h"

namespace tastra {

using uikit::UIColor;
using uikit::UIFont;

namespace {

ControlKeyLook PadKey(int64_t tag, const char16_t* title, std::optional<std::u16string> label,
                      const UIFont& font) {
  return {tag,
          title,
          std::move(label),
          {{uikit::UIControlStateNormal, u"key_mood_normal"},
           {uikit::UIControlStateHighlighted, u"key_mood_pressed"}},
          {},
          {{uikit::UIControlStateNormal, UIColor::whiteColor()},
           {uikit::UIControlStateHighlighted, UIColor::blackColor()},
           {uikit::UIControlStateSelected, UIColor::blackColor()}},
          font};
}

}  // namespace

DrawnKeyPad::TouchState& PKeyboardCharactersView::touchState() {
  static TouchState state;
  return state;
}

ControlKeyLook PKeyboardCharactersView::leftOfSpace() const {
  return PadKey(1011, u"123", kDigitPadLabel, UIFont::systemFontOfSize(18));
}

ControlKeyLook PKeyboardCharactersView::rightOfSpace() const {
  return PadKey(1012, u"#+=", std::nullopt, UIFont::boldSystemFontOfSize(18));
}

}  // namespace tastra
