// An in-process keychain of RSA public keys, added, found and deleted by
// query, and RSA encryption under such a key, over OpenSSL.
// Every item is a key of class key and key type RSA, found by its
// application tag; items live as long as the process.
#ifndef PLATFORM_SECURITY_KEYCHAIN_H_
#define PLATFORM_SECURITY_KEYCHAIN_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/data.h"

namespace security {

using OSStatus = int32_t;
inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecParam = -50;
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;
inline constexpr OSStatus errSecDecode = -26275;

// A public key. The reference keeps the key usable after its keychain item
// is deleted.
class SecKey;
using SecKeyRef = std::shared_ptr<const SecKey>;

// An item description, a search or the attributes of a new item.
struct KeyQuery {
  std::optional<foundation::Data> applicationTag;
  // The key as DER PKCS #1 RSAPublicKey (adding); a persistent reference to
  // an item (matching).
  std::optional<foundation::Data> valueData;
  std::optional<foundation::Data> valuePersistentRef;
  bool returnPersistentRef = false;
  bool returnRef = false;
};

// Deletes every item that matches the tag of `query`.
OSStatus SecItemDelete(const KeyQuery& query);

// Adds an item with the tag and key of `query`; with returnPersistentRef,
// stores in `*persistentRef` a reference that finds the item again.
// errSecDuplicateItem when an item of that tag exists, errSecDecode when the
// value is not an RSA public key.
OSStatus SecItemAdd(const KeyQuery& query, foundation::Data* persistentRef);

// Finds the first item matching the tag or the persistent reference of
// `query` and, with returnRef, stores its key in `*key`.
OSStatus SecItemCopyMatching(const KeyQuery& query, SecKeyRef* key);

// Size in bytes of one block of the key (its modulus).
size_t SecKeyGetBlockSize(const SecKeyRef& key);

using SecPadding = uint32_t;
inline constexpr SecPadding kSecPaddingPKCS1 = 1;

// Encrypts `plainText` with PKCS #1 v1.5 padding into `cipherText`, which
// holds `*cipherTextLen` bytes; stores the length written. errSecParam for
// an input longer than the block size less 11, a short output buffer or an
// unknown padding.
OSStatus SecKeyEncrypt(const SecKeyRef& key, SecPadding padding, const uint8_t* plainText,
                       size_t plainTextLen, uint8_t* cipherText, size_t* cipherTextLen);

}  // namespace security

#endif  // PLATFORM_SECURITY_KEYCHAIN_H_
