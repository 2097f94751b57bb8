// Values the keyboard library is built with (see mobile-keyboard/README.md);
// the build writes their definitions from its settings.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_COMMON_BUILD_SETTINGS_H_
#define MOBILE_KEYBOARD_SKEYBOARD_COMMON_BUILD_SETTINGS_H_

#include <cstddef>

namespace tastra {

// The bank's public key: DER PKCS #1 RSAPublicKey of a 1024-bit key.
inline constexpr size_t kMypubkeySize = 140;
extern const unsigned char mypubkey[kMypubkeySize];

// The 8-letter DES key of the input buffer's protection.
extern const char kDesKeyText[];

// The client number of results that the container encrypts itself: 26
// lowercase letters, of which the password block carries the last five.
extern const char kBuiltInClientNo[];

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_COMMON_BUILD_SETTINGS_H_
