// RSA public keys in the keychain under an application tag, and PKCS #1 v1.5
// encryption under them: what the password encryption and the data
// encryption operations share.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_LOGIC_PUBLIC_KEY_STORE_H_
#define MOBILE_KEYBOARD_SKEYBOARD_LOGIC_PUBLIC_KEY_STORE_H_

#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/security/keychain.h"

namespace tastra {

// Stores DER RSAPublicKey bytes under the tag, replacing any item of that
// tag, and returns the stored key, or null.
security::SecKeyRef AddPeerPublicKey(const std::u16string& tag, const foundation::Data& keyBits);

// The key a persistent keychain reference names, or null.
security::SecKeyRef GetKeyRefWithPersistentKeyRef(const foundation::Data& persistentRef);

// The key stored under the tag, or null.
security::SecKeyRef GetPublicKeyRef(const std::u16string& tag);

// The PKCS #1 v1.5 encryption of `data` under `key` (one block of the key),
// or absent.
std::optional<foundation::Data> RsaEncrypt(const security::SecKeyRef& key,
                                           const foundation::Data& data);

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_LOGIC_PUBLIC_KEY_STORE_H_
