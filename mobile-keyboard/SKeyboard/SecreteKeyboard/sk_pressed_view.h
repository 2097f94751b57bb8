// The bubble that shows a pressed key's character enlarged above the finger.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SK_PRESSED_VIEW_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SK_PRESSED_VIEW_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/view.h"

namespace tastra {

class SKPressedView : public uikit::UIView {
 public:
  // A view with a clear background.
  explicit SKPressedView(uikit::CGRect frame);

  // A new bubble with the caption, not yet added to any view. Styles 0 to 3
  // ("key_pressed_leftside", "key_pressed_middle", "key_pressed_rightside",
  // "key_pressed_fat_middle") make a 128 x 143 bubble with that image behind
  // the caption; any other style a bubble of zero size with the caption
  // alone.
  static std::shared_ptr<SKPressedView> pressedView(const std::u16string& caption, int32_t style);
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_SK_PRESSED_VIEW_H_
