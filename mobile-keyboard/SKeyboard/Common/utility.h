// Device tests on the main screen, which choose the keyboard's heights and
// key sizes.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_COMMON_UTILITY_H_
#define MOBILE_KEYBOARD_SKEYBOARD_COMMON_UTILITY_H_

namespace tastra {

class Utility {
 public:
  static bool isDeviceRetina();    // scale above 1
  static bool isDeviceRetina3X();  // scale of 3 or more
  static bool isIphone4();         // 480 points high
  static bool isIphone5();         // 568 points high
  static bool isIphone6();         // 375 points wide
  static bool isIphone6Plus();     // 414 points wide
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_COMMON_UTILITY_H_
