// What the key pads hand their key codes to: the keyboard container. A pad
// refers to its container without owning it.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOARD_CONTAINER_H_
#define MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOARD_CONTAINER_H_

#include <cstdint>

namespace tastra {

class IKeyboardContainer {
 public:
  virtual ~IKeyboardContainer() = default;

  // A key was pressed; `keyCode` is a character code or a control code.
  virtual void keyboardKeyPressed(int64_t keyCode) = 0;
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_SECRETEKEYBOARD_KEYBOARD_CONTAINER_H_
