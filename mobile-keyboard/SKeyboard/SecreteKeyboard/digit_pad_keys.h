// What the two digit pads do alike to a digit key in their draw passes.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DIGIT_PAD_KEYS_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DIGIT_PAD_KEYS_H_

#include <map>
#include <optional>
#include <string>

#include "platform/uikit/button.h"

namespace tastra {

// The telephone letters of the digits 2 to 9.
std::map<int64_t, std::u16string> DigitCaptions();

// Gives the key's title label a band 30 points high across the middle of a
// key `rowHeight` high, so the digit stands centred.
void SetTitleBand(uikit::UIButton* key, uikit::CGFloat rowHeight);

// Adds the caption label under the digit (empty for no text).
void AddCaption(uikit::UIButton* key, uikit::CGFloat rowHeight,
                const std::optional<std::u16string>& text);

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_DIGIT_PAD_KEYS_H_
