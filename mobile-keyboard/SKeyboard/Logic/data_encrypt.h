// Encryption operations on byte data: AES-128 under a password with an
// optional 24-byte marker in front, general wrappers around the symmetric
// cipher call (the input buffer's DES protection goes through them), and RSA
// under a public key given as Base64 modulus and exponent. Failures give an
// absent result and, where there is an error out-parameter and the caller
// gives one, an error; nothing is thrown.
#ifndef MOBILE_KEYBOARD_SKEYBOARD_LOGIC_DATA_ENCRYPT_H_
#define MOBILE_KEYBOARD_SKEYBOARD_LOGIC_DATA_ENCRYPT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/data.h"
#include "platform/foundation/error.h"
#include "platform/security/keychain.h"

namespace tastra {
namespace Encrypt {

// The marker in front of data encrypted with addTag.
inline constexpr size_t kTagsSize = 24;
extern const uint8_t tags[kTagsSize];

// True when the data is longer than the marker and starts with it.
bool hasZTEncryptTag(const foundation::Data& self);

// AES-128, CBC with a zero IV, PKCS #7 padding, under the password's first 16
// characters, filled up with "A" when shorter (an absent password counts as
// empty); the key is the first 16 bytes of that text's UTF-8 form. Errors:
// domain "Encrypt", "Encrypt Error"; decryption: "Decrypt", "decrypt Error".
std::optional<foundation::Data> encryptString(const std::u16string& text,
                                              const std::optional<std::u16string>& password,
                                              foundation::Error* error);
std::optional<foundation::Data> encryptData(const foundation::Data& data,
                                            const std::optional<std::u16string>& password,
                                            foundation::Error* error);
std::optional<foundation::Data> encryptData(const foundation::Data& data,
                                            const std::optional<std::u16string>& password,
                                            bool addTag, foundation::Error* error);
// Drops the marker first when the data has it.
std::optional<foundation::Data> decryptData(const foundation::Data& data,
                                            const std::optional<std::u16string>& password,
                                            foundation::Error* error);

// The symmetric cipher call with the caller's algorithm and options (see
// platform/commoncrypto/cc_crypt.h), the first `keySize` bytes of the key
// text's UTF-8 form and the IV text's UTF-8 form (absent: all zero). A key
// text shorter than `keySize` bytes, or an IV shorter than a block, fails.
// Errors: "Encrypt", "Encrypt Error"; "Decrypt", "Decrypt Error".
std::optional<foundation::Data> encryptData(const foundation::Data& data, uint32_t algorithmType,
                                            uint32_t options, const std::u16string& key,
                                            int64_t keySize,
                                            const std::optional<std::u16string>& iv,
                                            foundation::Error* error);
std::optional<foundation::Data> decryptData(const foundation::Data& data, uint32_t algorithmType,
                                            uint32_t options, const std::u16string& key,
                                            int64_t keySize,
                                            const std::optional<std::u16string>& iv,
                                            foundation::Error* error);

// PKCS #1 v1.5 encryption under the key of the standard-Base64 modulus and
// exponent (65537 when the exponent is absent or does not decode). The key
// replaces the one stored under rsaPublicKeyIdentifier. `error` is never
// written.
std::optional<foundation::Data> rsaEncryptData(const foundation::Data& data,
                                               const std::optional<std::u16string>& modulus,
                                               const std::optional<std::u16string>& exponent,
                                               foundation::Error* error);

// DER PKCS #1 RSAPublicKey of the modulus (a zero byte put in front when its
// first byte has the high bit set) and the exponent (01 00 01 when absent),
// both written as given.
foundation::Data generateRSAPublicKeyWithModulus(const foundation::Data& modulus,
                                                 const std::optional<foundation::Data>& exponent);

// Keychain operations under rsaPublicKeyIdentifier, whatever tag is given.
security::SecKeyRef addPeerPublicKey(const std::u16string& tag, const foundation::Data& keyBits);
security::SecKeyRef getKeyRefWithPersistentKeyRef(const foundation::Data& persistentRef);
security::SecKeyRef getPublicKeyRef();

}  // namespace Encrypt
}  // namespace tastra

#endif  // MOBILE_KEYBOARD_SKEYBOARD_LOGIC_DATA_ENCRYPT_H_
