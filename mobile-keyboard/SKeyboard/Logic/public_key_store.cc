/*
 * Keeps RSA public keys as keychain items found by tag or by persistent reference, and encrypts
 * one block with such a key. AddPeerPublicKey replaces the item and then fetches the key through
 * one of the two lookups; RsaEncrypt takes the key that comes back. Failures are passed on as null
 * or absent values, without the keychain's status code.
 */
#include "SKeyboard/Logic/public_key_store.h"

#include "platform/foundation/string16.h"

namespace tastra {

namespace {

std::optional<foundation::Data> TagBytes(const std::u16string& tag) {
  const std::optional<std::string> bytes = foundation::Utf8(tag);
  if (!bytes) return std::nullopt;
  return foundation::Data(bytes->begin(), bytes->end());
}

}  // namespace

security::SecKeyRef AddPeerPublicKey(const std::u16string& tag, const foundation::Data& keyBits) {
  security::KeyQuery query;
  query.applicationTag = TagBytes(tag);
  if (!query.applicationTag) return nullptr;
  // The delete runs while the query holds just the tag, so the old item need not have the same key
  // bytes. The old key is gone even if the add below fails.
  security::SecItemDelete(query);  // none there yet is fine
  query.valueData = keyBits;
  query.returnPersistentRef = true;
  foundation::Data persistentRef;
  if (security::SecItemAdd(query, &persistentRef) == security::errSecSuccess &&
      !persistentRef.empty()) {
    return GetKeyRefWithPersistentKeyRef(persistentRef);
  }
  // Without a usable persistent reference, the same query becomes a lookup by tag, so the key
  // bytes and the persistent-reference request are cleared first.
  query.valueData.reset();
  query.returnPersistentRef = false;
  query.returnRef = true;
  security::SecKeyRef key;
  if (security::SecItemCopyMatching(query, &key) != security::errSecSuccess) return nullptr;
  return key;
}

security::SecKeyRef GetKeyRefWithPersistentKeyRef(const foundation::Data& persistentRef) {
  security::KeyQuery query;
  query.valuePersistentRef = persistentRef;
  query.returnRef = true;
  security::SecKeyRef key;
  if (security::SecItemCopyMatching(query, &key) != security::errSecSuccess) return nullptr;
  return key;
}

security::SecKeyRef GetPublicKeyRef(const std::u16string& tag) {
  security::KeyQuery query;
  query.applicationTag = TagBytes(tag);
  if (!query.applicationTag) return nullptr;
  query.returnRef = true;
  security::SecKeyRef key;
  if (security::SecItemCopyMatching(query, &key) != security::errSecSuccess) return nullptr;
  return key;
}

std::optional<foundation::Data> RsaEncrypt(const security::SecKeyRef& key,
                                           const foundation::Data& data) {
  if (!key) return std::nullopt;
  foundation::Data out(security::SecKeyGetBlockSize(key));
  // Goes in as the room in the buffer and comes back as the number of bytes written, to which the
  // result is then cut.
  size_t length = out.size();
  if (security::SecKeyEncrypt(key, security::kSecPaddingPKCS1, data.data(), data.size(), out.data(),
                              &length) != security::errSecSuccess) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

}  // namespace tastra
