/*
 * Keeps RSA public keys in one process-wide list behind a mutex and encrypts with them through
 * OpenSSL. Adding decodes the DER bytes into a shared key and files it under its tag with a
 * generated reference; matching hands out another share of that key. Encryption uses only the
 * share, so it takes no keychain lock and does not need the item to be still listed.
 */
#include "platform/security/keychain.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>
#include <vector>

namespace security {

class SecKey {
 public:
  // Takes over the caller's reference to `key`, which the destructor releases; copying is disabled
  // so that this happens once.
  explicit SecKey(EVP_PKEY* key) : key_(key) {}
  ~SecKey() { EVP_PKEY_free(key_); }
  SecKey(const SecKey&) = delete;
  SecKey& operator=(const SecKey&) = delete;

  EVP_PKEY* get() const { return key_; }

 private:
  EVP_PKEY* key_;
};

namespace {

struct Item {
  foundation::Data tag;
  SecKeyRef key;
  foundation::Data persistentRef;
};

struct Keychain {
  std::mutex mutex;
  std::vector<Item> items;
  // Guarded by `mutex`. It only counts up and deletion leaves it alone, so the reference of a
  // deleted item is not given to a later one.
  uint64_t lastId = 0;
};

Keychain& TheKeychain() {
  static Keychain keychain;
  return keychain;
}

// The key of a DER PKCS #1 RSAPublicKey that is nothing but that structure.
SecKeyRef DecodeRsaPublicKey(const foundation::Data& der) {
  // d2i_PublicKey takes its length as a long, so a size beyond that is refused before the cast.
  if (der.empty() || der.size() > LONG_MAX) return nullptr;
  const unsigned char* p = der.data();
  EVP_PKEY* key = d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(der.size()));
  if (key == nullptr) {
    ERR_clear_error();
    return nullptr;
  }
  // Takes ownership before the length check, so that a rejected key is still freed.
  auto ref = std::make_shared<const SecKey>(key);
  // d2i_PublicKey moves `p` past what it read; with 270 bytes of key and one byte after it, `p`
  // stops one short of the end and the value is refused.
  if (p != der.data() + der.size()) return nullptr;
  return ref;
}

}  // namespace

OSStatus SecItemDelete(const KeyQuery& query) {
  if (!query.applicationTag) return errSecParam;
  Keychain& keychain = TheKeychain();
  const std::lock_guard<std::mutex> lock(keychain.mutex);
  // Kept items move to the front; `end` equals items.end() only when no tag matched.
  const auto end =
      std::remove_if(keychain.items.begin(), keychain.items.end(),
                     [&](const Item& item) { return item.tag == *query.applicationTag; });
  if (end == keychain.items.end()) return errSecItemNotFound;
  keychain.items.erase(end, keychain.items.end());
  return errSecSuccess;
}

OSStatus SecItemAdd(const KeyQuery& query, foundation::Data* persistentRef) {
  if (!query.applicationTag || !query.valueData) return errSecParam;
  if (query.returnPersistentRef && persistentRef == nullptr) return errSecParam;
  // Decoded before the lock is taken, so parsing holds up no other caller; a bad key gives
  // errSecDecode even when its tag exists.
  SecKeyRef key = DecodeRsaPublicKey(*query.valueData);
  if (!key) return errSecDecode;
  Keychain& keychain = TheKeychain();
  const std::lock_guard<std::mutex> lock(keychain.mutex);
  for (const Item& item : keychain.items) {
    if (item.tag == *query.applicationTag) return errSecDuplicateItem;
  }
  const uint64_t id = ++keychain.lastId;
  foundation::Data ref;
  // Writes the id as eight bytes, highest first: 258 becomes 0, 0, 0, 0, 0, 0, 1, 2.
  for (int shift = 56; shift >= 0; shift -= 8) ref.push_back(static_cast<uint8_t>(id >> shift));
  keychain.items.push_back(Item{*query.applicationTag, std::move(key), ref});
  if (query.returnPersistentRef) *persistentRef = std::move(ref);
  return errSecSuccess;
}

OSStatus SecItemCopyMatching(const KeyQuery& query, SecKeyRef* key) {
  if (!query.returnRef || key == nullptr) return errSecParam;
  if (!query.applicationTag && !query.valuePersistentRef) return errSecParam;
  Keychain& keychain = TheKeychain();
  const std::lock_guard<std::mutex> lock(keychain.mutex);
  for (const Item& item : keychain.items) {
    // When the query has both a tag and a reference, an item must match both.
    if (query.applicationTag && item.tag != *query.applicationTag) continue;
    if (query.valuePersistentRef && item.persistentRef != *query.valuePersistentRef) continue;
    *key = item.key;
    return errSecSuccess;
  }
  return errSecItemNotFound;
}

size_t SecKeyGetBlockSize(const SecKeyRef& key) {
  if (!key) return 0;
  const int size = EVP_PKEY_get_size(key->get());
  return size > 0 ? static_cast<size_t>(size) : 0;
}

OSStatus SecKeyEncrypt(const SecKeyRef& key, SecPadding padding, const uint8_t* plainText,
                       size_t plainTextLen, uint8_t* cipherText, size_t* cipherTextLen) {
  if (!key || padding != kSecPaddingPKCS1 || cipherTextLen == nullptr || cipherText == nullptr ||
      (plainText == nullptr && plainTextLen != 0)) {
    return errSecParam;
  }
  const size_t blockSize = SecKeyGetBlockSize(key);
  // Padding takes at least 11 bytes, so a 256-byte block holds up to 245 bytes of input. Testing
  // blockSize first keeps the subtraction from wrapping.
  if (blockSize < 11 || plainTextLen > blockSize - 11 || *cipherTextLen < blockSize) {
    return errSecParam;
  }
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key->get(), nullptr);
  if (ctx == nullptr) return errSecParam;
  static const uint8_t kNoBytes = 0;  // OpenSSL wants a pointer even for no bytes
  // Goes in as the room in the buffer and comes back as the length written; the caller's count
  // changes only on success.
  size_t written = *cipherTextLen;
  const bool ok = EVP_PKEY_encrypt_init(ctx) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
                  EVP_PKEY_encrypt(ctx, cipherText, &written, plainText ? plainText : &kNoBytes,
                                   plainTextLen) == 1;
  EVP_PKEY_CTX_free(ctx);
  if (!ok) {
    ERR_clear_error();
    return errSecParam;
  }
  *cipherTextLen = written;
  return errSecSuccess;
}

}  // namespace security
