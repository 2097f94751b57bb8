// What the two digit pads share in their draw passes: their grid, and what
// they do to a digit key.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DIGIT_PAD_KEYS_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DIGIT_PAD_KEYS_H_

#include <map>
#include <optional>
#include <string>

#include "platform/uikit/button.h"

namespace tastra {

// The telephone letters of the digits 2 to 9.
std::map<int64_t, std::u16string> DigitCaptions();

// The digit pads' grid on the main screen: four rows sharing the
// keyboard's height below its top strip, and columns 105, 111 and 105
// points wide on a screen 320 points wide, in proportion on others.
struct DigitPadLayout {
  // `wholePoints`: the rows' height loses its fraction (the shuffled pad's
  // way); else it keeps it.
  explicit DigitPadLayout(bool wholePoints);
  // The cell of slot 1 to 9 of the three rows of digits from `top` down:
  // slots 1 to 3 in the first row, left to right.
  uikit::CGRect Cell(int64_t slot, uikit::CGFloat top) const;

  uikit::CGFloat strip;      // the top strip's height
  uikit::CGFloat rowHeight;  // h
  uikit::CGFloat scale;      // r, the screen's width over 320
  uikit::CGFloat outer;      // c, the outer columns' width
  uikit::CGFloat middle;     // m, the middle column's width
};

// Gives the key's title label a band 30 points high across the middle of a
// key `rowHeight` high, so the digit stands centred.
void SetTitleBand(uikit::UIButton* key, uikit::CGFloat rowHeight);

// Adds the caption label under the digit (empty for no text).
void AddCaption(uikit::UIButton* key, uikit::CGFloat rowHeight,
                const std::optional<std::u16string>& text);

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DIGIT_PAD_KEYS_H_
