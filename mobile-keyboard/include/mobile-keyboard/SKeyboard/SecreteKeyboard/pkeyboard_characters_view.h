// The letter pad of the new-login set. It covers the keyboard's top strip
// as well, with its done key at the strip's right end, and has the keys to
// the set's digit pad ("123") and symbol pad ("#+=") beside space.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_CHARACTERS_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_CHARACTERS_VIEW_H_

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/letter_pad.h"

namespace tastra {

class PKeyboardCharactersView : public LetterPad {
 public:
  // Shift mode off, an empty map.
  explicit PKeyboardCharactersView(CGRect frame) : LetterPad(frame) {}

 protected:
  TouchState& touchState() override;
  bool hasTopStrip() const override { return true; }
  ControlKeyLook leftOfSpace() const override;
  ControlKeyLook rightOfSpace() const override;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_CHARACTERS_VIEW_H_
