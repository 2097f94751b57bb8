/*
 * Computes MD5 and SHA-1 digests, encrypts with RC4 and checks RSA signatures through OpenSSL's
 * EVP calls. A Provider owns the library context and the algorithms fetched from it; Hash and Key
 * objects only point back to it, so it must be released after them. Data goes into a Hash until
 * its value is first needed, by a reader, a key derivation or a verification; Finish then closes
 * it and keeps the value for later calls. Failures come back as null or false.
 */
#include "platform/crypt/crypt.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "platform/openssl/library_context.h"

namespace crypto {

// Members are destroyed in reverse order, so the fetched algorithms go before the library context
// they came from; keep library first.
struct Provider {
  ossl::LibraryContext library;
  // Fetched once: a fetch per hash would cost more than the hash itself.
  ossl::Ptr<EVP_MD> md5;
  ossl::Ptr<EVP_MD> sha1;
  ossl::Ptr<EVP_CIPHER> rc4;  // null without the legacy provider
};

struct Hash {
  Provider* provider = nullptr;
  // Borrowed from the provider; VerifySignature names the digest algorithm by it.
  const EVP_MD* md = nullptr;
  ossl::Ptr<EVP_MD_CTX> context;
  bool finished = false;
  unsigned char value[EVP_MAX_MD_SIZE] = {};
  unsigned int valueLength = 0;

  // The value may have served as an RC4 key, so it is wiped in a way the compiler does not drop.
  ~Hash() { OPENSSL_cleanse(value, sizeof(value)); }
};

namespace {

constexpr size_t kRc4KeyBytes = 16;

}  // namespace

struct Key {
  Provider* provider = nullptr;
  // Either an RC4 key or an RSA public key.
  unsigned char rc4[kRc4KeyBytes] = {};
  // Tells the two kinds apart: Encrypt requires it, while VerifySignature requires publicKey to be
  // set.
  bool isRc4 = false;
  ossl::Ptr<EVP_PKEY> publicKey;

  ~Key() { OPENSSL_cleanse(rc4, sizeof(rc4)); }
};

void InitLibrary() { OPENSSL_init_crypto(0, nullptr); }

Provider* AcquireContext() {
  ossl::ErrorMark mark;
  std::unique_ptr<Provider> provider(new (std::nothrow) Provider);
  if (provider == nullptr || !provider->library.HasDefault()) return nullptr;
  OSSL_LIB_CTX* context = provider->library.get();
  provider->md5.reset(EVP_MD_fetch(context, "MD5", nullptr));
  provider->sha1.reset(EVP_MD_fetch(context, "SHA1", nullptr));
  if (provider->library.HasLegacy()) provider->rc4.reset(EVP_CIPHER_fetch(context, "RC4", nullptr));
  // Both digests are required, but a null rc4 is accepted and makes only DeriveRc4Key fail.
  if (provider->md5 == nullptr || provider->sha1 == nullptr) return nullptr;
  return provider.release();
}

void ReleaseContext(Provider* provider) { delete provider; }

Hash* CreateHash(Provider* provider, Algorithm algorithm) {
  if (provider == nullptr) return nullptr;
  const EVP_MD* md = nullptr;
  // A number outside the enumeration matches no case and leaves md null, which is refused below.
  switch (algorithm) {
    case kMd5:
      md = provider->md5.get();
      break;
    case kSha1:
      md = provider->sha1.get();
      break;
  }
  if (md == nullptr) return nullptr;
  std::unique_ptr<Hash> hash(new (std::nothrow) Hash);
  if (hash == nullptr) return nullptr;
  hash->context.reset(EVP_MD_CTX_new());
  if (hash->context == nullptr || EVP_DigestInit_ex2(hash->context.get(), md, nullptr) != 1) {
    return nullptr;
  }
  hash->provider = provider;
  hash->md = md;
  return hash.release();
}

bool HashData(Hash* hash, const unsigned char* data, size_t length) {
  // This comes before the length check, so even an empty addition fails once the hash is finished.
  if (hash == nullptr || hash->finished) return false;
  if (length == 0) return true;
  if (data == nullptr) return false;
  return EVP_DigestUpdate(hash->context.get(), data, length) == 1;
}

namespace {

// Closes the hash on the first call and does nothing on later ones, since OpenSSL's context cannot
// be finalised twice without a new start.
bool Finish(Hash* hash) {
  if (hash == nullptr) return false;
  if (!hash->finished) {
    if (EVP_DigestFinal_ex(hash->context.get(), hash->value, &hash->valueLength) != 1) return false;
    hash->finished = true;
  }
  return true;
}

}  // namespace

bool GetHashValue(Hash* hash, unsigned char* out, size_t size, size_t* written) {
  // Finish runs first, so a call refused for a null or short buffer has still closed the hash to
  // more data.
  if (!Finish(hash) || out == nullptr || size < hash->valueLength) return false;
  std::memcpy(out, hash->value, hash->valueLength);
  if (written != nullptr) *written = hash->valueLength;
  return true;
}

void DestroyHash(Hash* hash) { delete hash; }

Key* DeriveRc4Key(Provider* provider, Hash* hash) {
  if (provider == nullptr || provider->rc4 == nullptr || hash == nullptr ||
      hash->provider != provider)
    return nullptr;
  // MD5 gives exactly the 16 bytes needed; SHA-1 gives 20, of which the last four go unused.
  if (!Finish(hash) || hash->valueLength < kRc4KeyBytes) return nullptr;
  Key* key = new (std::nothrow) Key;
  if (key == nullptr) return nullptr;
  key->provider = provider;
  key->isRc4 = true;
  std::memcpy(key->rc4, hash->value, kRc4KeyBytes);
  return key;
}

bool Encrypt(Key* key, unsigned char* data, size_t length) {
  if (key == nullptr || !key->isRc4) return false;
  if (length == 0) return true;
  if (data == nullptr) return false;
  // A fresh context per call restarts the key stream, so one message split over two calls comes
  // out differently from one call. As RC4 only XORs, a second call on the same bytes restores
  // them.
  const ossl::Ptr<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new());
  if (context == nullptr || EVP_EncryptInit_ex2(context.get(), key->provider->rc4.get(), key->rc4,
                                                nullptr, nullptr) != 1) {
    return false;
  }
  // RC4 is a stream cipher: one update in place covers every byte, and the
  // final step adds nothing. Lengths above INT_MAX go in slices.
  for (size_t done = 0; done < length;) {
    // OpenSSL counts in int, so 2.5 GiB goes as slices of 1, 1 and 0.5 GiB; the shared context
    // carries the key stream across them.
    const int slice = static_cast<int>(std::min<size_t>(length - done, 1u << 30));
    int outLength = 0;
    if (EVP_EncryptUpdate(context.get(), data + done, &outLength, data + done, slice) != 1 ||
        outLength != slice) {
      return false;
    }
    done += static_cast<size_t>(slice);
  }
  return true;
}

Key* ImportPublicKeyInfo(Provider* provider, const unsigned char* der, size_t length) {
  if (provider == nullptr || der == nullptr || length == 0 ||
      length > static_cast<size_t>(LONG_MAX))
    return nullptr;
  ossl::ErrorMark mark;
  // The decoder moves the pointer it is given, so it gets a copy.
  const unsigned char* cursor = der;
  ossl::Ptr<EVP_PKEY> publicKey(
      d2i_PUBKEY_ex(nullptr, &cursor, static_cast<long>(length), provider->library.get(), nullptr));
  if (publicKey == nullptr || !EVP_PKEY_is_a(publicKey.get(), "RSA")) return nullptr;
  Key* key = new (std::nothrow) Key;
  if (key == nullptr) return nullptr;
  key->provider = provider;
  key->publicKey = std::move(publicKey);
  return key;
}

bool VerifySignature(Hash* hash, const unsigned char* signature, size_t length, Key* key) {
  if (hash == nullptr || key == nullptr || key->publicKey == nullptr) return false;
  if (signature == nullptr && length != 0) return false;
  if (!Finish(hash)) return false;
  ossl::ErrorMark mark;
  // OpenSSL takes the signature most significant byte first. Signatures of
  // keys up to 8192 bits are turned round on the stack.
  unsigned char local[1024];
  std::unique_ptr<unsigned char[]> heap;
  unsigned char* bigEndian = local;
  if (length > sizeof(local)) {
    heap.reset(new (std::nothrow) unsigned char[length]);
    if (heap == nullptr) return false;
    bigEndian = heap.get();
  }
  // The bytes 01 02 03 become 03 02 01; the caller's buffer stays as it was.
  std::reverse_copy(signature, signature + length, bigEndian);
  const ossl::Ptr<EVP_PKEY_CTX> context(
      EVP_PKEY_CTX_new_from_pkey(key->provider->library.get(), key->publicKey.get(), nullptr));
  // Each call must return exactly 1: EVP_PKEY_verify gives 0 for a mismatch and may give a
  // negative number for other errors, which would pass as true in a plain test.
  return context != nullptr && EVP_PKEY_verify_init(context.get()) == 1 &&
         EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
         EVP_PKEY_CTX_set_signature_md(context.get(), hash->md) == 1 &&
         EVP_PKEY_verify(context.get(), bigEndian, length, hash->value, hash->valueLength) == 1;
}

void DestroyKey(Key* key) { delete key; }

}  // namespace crypto
