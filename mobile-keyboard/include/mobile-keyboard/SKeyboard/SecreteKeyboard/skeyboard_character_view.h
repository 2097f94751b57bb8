// The standard letter pad: the container's default pad, placed below its
// top strip, with the symbols key "#+123", space and done ("完成", which
// acts as soon as it is touched) in its last row.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_CHARACTER_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_CHARACTER_VIEW_H_

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/letter_pad.h"
#include "platform/uikit/button.h"

namespace tastra {

class SKeyboardCharacterView : public LetterPad {
 public:
  // Shift mode off, an empty map.
  explicit SKeyboardCharacterView(CGRect frame) : LetterPad(frame) {}

 protected:
  TouchState& touchState() override;
  bool hasTopStrip() const override { return false; }
  ControlKeyLook leftOfSpace() const override;
  ControlKeyLook rightOfSpace() const override;
};

// A button that shows its selected state as any button does; offered to
// host apps.
class SeletedStateButton : public uikit::UIButton {
 public:
  using UIButton::UIButton;
  void setSelected(bool selected) override;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_CHARACTER_VIEW_H_
