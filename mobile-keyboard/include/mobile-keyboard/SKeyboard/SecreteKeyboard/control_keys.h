// The looks of the letter and symbol pads' control keys (shift, delete, the
// pad switches, space, done), the texts they show and read out, the looks
// more than one pad shares, and the buttons made from them.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_CONTROL_KEYS_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_CONTROL_KEYS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/button.h"
#include "platform/uikit/font.h"

namespace tastra {

inline constexpr char16_t kDeleteLabel[] = u"\u5220\u9664";                 // 删除
inline constexpr char16_t kDoneTitle[] = u"\u5B8C\u6210";                   // 完成
inline constexpr char16_t kSpaceTitle[] = u"\u7A7A  \u683C";                // 空  格
inline constexpr char16_t kSymbolPadLabel[] = u"\u7B26\u53F7\u952E\u76D8";  // 符号键盘
inline constexpr char16_t kDigitPadLabel[] = u"\u6570\u5B57\u952E\u76D8";   // 数字键盘
inline constexpr char16_t kLetterPadLabel[] = u"\u5B57\u6BCD\u952E\u76D8";  // 字母键盘

struct ControlKeyLook {
  int64_t tag = 0;
  std::optional<std::u16string> title;  // for the normal state
  std::optional<std::u16string> accessibilityLabel;
  std::vector<std::pair<uikit::UIControlState, std::u16string>> backgroundImages;
  std::vector<std::pair<uikit::UIControlState, std::u16string>> images;
  std::vector<std::pair<uikit::UIControlState, uikit::UIColor>> titleColors;
  std::optional<uikit::UIFont> titleFont;
  // The events that send the key's action.
  uikit::UIControlEvents events = uikit::UIControlEventTouchUpInside;
};

// Delete (1002): the blue fat ground in every state and the backspace icon,
// read out as "删除". It shows no title, yet has a title colour and font,
// which differ between the symbol and the letter pads.
ControlKeyLook DeleteKeyLook(const uikit::UIColor& titleColor, const uikit::UIFont& titleFont);

// A key to another pad: the mood ground, its title white, and black while
// it is pressed or selected.
ControlKeyLook PadKeyLook(int64_t tag, const char16_t* title,
                          std::optional<std::u16string> accessibilityLabel,
                          const uikit::UIFont& titleFont);

// Done (1006) beside space on the standard pads: the mood ground and "完成"
// in white bold, acting as soon as it is touched.
ControlKeyLook DoneKeyLook();

// A button of the custom type with the look, its images looked up by name,
// at `frame`. The caller gives it its target for the look's events and adds
// it.
std::shared_ptr<uikit::UIButton> MakeControlKey(const ControlKeyLook& look, uikit::CGRect frame);

// The digit pads' "done_outer" key at the right end of the keyboard's top
// strip, `strip` points high, on a screen `width` points wide. The caller
// gives it its target and adds it.
std::shared_ptr<uikit::UIButton> MakeStripDoneKey(uikit::CGFloat width, uikit::CGFloat strip);

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_CONTROL_KEYS_H_
