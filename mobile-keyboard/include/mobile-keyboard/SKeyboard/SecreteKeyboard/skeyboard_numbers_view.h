// The standard digit pad: the ten digits in a random order drawn anew on
// every draw pass, with the telephone letters under 2 to 9 wherever they
// land, done at the bottom left and delete at the bottom right. The
// container places it below its top strip. After a draw pass its captions
// are keyed by the position of their digit in the order.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_NUMBERS_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_NUMBERS_VIEW_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "mobile-keyboard/SKeyboard/SecreteKeyboard/digit_pad.h"

namespace tastra {

class SKeyboardNumbersView : public DigitPad {
 public:
  explicit SKeyboardNumbersView(CGRect frame);

  // The draw pass: rebuilds every key in a new order.
  void drawRect(CGRect rect) override;
  // A random order of 0 to 9: ten draws R from the random source, each
  // taking element R mod n of the n digits left.
  std::vector<int64_t> randomArray();

  // For tests only: the source of the 32-bit random numbers in place of the
  // system's arc4random.
  void setRandomSourceForTesting(std::function<uint32_t()> source) {
    randomSource_ = std::move(source);
  }

 private:
  std::function<uint32_t()> randomSource_;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SKEYBOARD_NUMBERS_VIEW_H_
