// Turns what the user typed into the text that leaves the keyboard: the
// password block "AAA", five characters of the client number and the typed
// text, encrypted with RSA (PKCS #1 v1.5) under the bank's built-in public
// key and written as url-safe Base64.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_LOGIC_PASSWORD_ENCRYPT_H_
#define MOBILE_KEYBOARD_SKEYBOARD_LOGIC_PASSWORD_ENCRYPT_H_

#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/security/keychain.h"

namespace tastra {

class QELPasswordEncrypt {
 public:
  // The url-safe Base64 text (172 characters) of the encrypted block, whose
  // client suffix is the last 5 characters of the client number, or "11111"
  // when it is absent or shorter. The empty text when encryption fails, as
  // for a block longer than 117 bytes.
  static std::u16string encrypt(const std::optional<std::u16string>& password,
                                const std::optional<std::u16string>& clientNo);
  static std::u16string encrypt(const std::optional<std::u16string>& password);

  // The bytes encrypted under the bank's key, stored anew under
  // publicKeyIdentifier; absent on any failure.
  static std::optional<foundation::Data> encryptData(const foundation::Data& data);
  // 53-byte pieces encrypted one by one and joined; absent when any fails.
  static std::optional<foundation::Data> encryptLongData(const foundation::Data& data);

  // Keychain operations; the stored key under `tag`, or null.
  static security::SecKeyRef addPeerPublicKey(const std::u16string& tag,
                                              const foundation::Data& keyBits);
  static security::SecKeyRef getKeyRefWithPersistentKeyRef(const foundation::Data& persistentRef);
  static security::SecKeyRef getPublicKeyRef();  // under publicKeyIdentifier

  // Always absent: the operations report no error object.
  static std::optional<foundation::Error> error();
  // Does nothing.
  static void tt();
};

}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_LOGIC_PASSWORD_ENCRYPT_H_
