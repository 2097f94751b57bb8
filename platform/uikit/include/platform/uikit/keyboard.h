// What the device announces about its system keyboard.
#ifndef PLATFORM_UIKIT_KEYBOARD_H_
#define PLATFORM_UIKIT_KEYBOARD_H_

#include <string>

namespace uikit {

// Posted through the default notification center before the system's
// keyboard shows.
inline const std::u16string UIKeyboardWillShowNotification = u"UIKeyboardWillShowNotification";

}  // namespace uikit

#endif  // PLATFORM_UIKIT_KEYBOARD_H_
