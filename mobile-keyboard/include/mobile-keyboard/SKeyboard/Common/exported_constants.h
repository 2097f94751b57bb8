// Texts the library exports for the host app and its web framework.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_COMMON_EXPORTED_CONSTANTS_H_
#define MOBILE_KEYBOARD_SKEYBOARD_COMMON_EXPORTED_CONSTANTS_H_

#include <string>

namespace tastra {

// Notification names and the user-info key shared with the web framework.
extern const std::u16string TOVAKUICommandWillShowNotification;
extern const std::u16string TOVAKUICommandPresentTypeKey;
extern const std::u16string kTOVAKKeyboardWillShowNotification;
extern const std::u16string kSKeyboardViewHasInputNotification;

// Keychain application tags, read at each use: a host app that changes them
// changes the tags. "vfowsl" holds the bank's key, "nghsbu7" keys built from
// a modulus and an exponent.
extern std::u16string publicKeyIdentifier;
extern std::u16string rsaPublicKeyIdentifier;

// The DES key of the input buffer's protection (a build setting).
extern const std::u16string desKey;

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_COMMON_EXPORTED_CONSTANTS_H_
