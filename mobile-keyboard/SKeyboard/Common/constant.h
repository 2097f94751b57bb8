// The host app's version, as its main bundle declares it.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_COMMON_CONSTANT_H_
#define MOBILE_KEYBOARD_SKEYBOARD_COMMON_CONSTANT_H_

#include <optional>
#include <string>

namespace tastra {

class Constant {
 public:
  // The app's short version text, read once and kept for the life of the
  // process; absent, and looked up again next time, while there is none.
  static std::optional<std::u16string> currentVersion();
  // Does nothing.
  static void debug_setCurreentVersion(const std::u16string& version);
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_COMMON_CONSTANT_H_
