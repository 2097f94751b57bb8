// The fixed digit pad, in the telephone order (1 2 3 / 4 5 6 / 7 8 9, 0 at
// the bottom middle), in four variants by `keyboardType` that differ in the
// bottom-left key: 3 ".", 4 "X", 5 "change" ("切换"), 6 "ABC"; any other
// type leaves that cell empty. It covers the whole keyboard, top strip
// included, with its done key in the strip at the right.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_NUMBERS_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_NUMBERS_VIEW_H_

#include <cstdint>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/digit_pad.h"

namespace tastra {

class PKeyboardNumbersView : public DigitPad {
 public:
  explicit PKeyboardNumbersView(CGRect frame);

  // The draw pass: rebuilds every key.
  void drawRect(CGRect rect) override;

  int32_t keyboardType() const { return keyboardType_; }
  void setKeyboardType(int32_t type) { keyboardType_ = type; }

 private:
  int32_t keyboardType_ = 0;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_PKEYBOARD_NUMBERS_VIEW_H_
