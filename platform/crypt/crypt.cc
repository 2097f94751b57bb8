#include "platform/crypt/crypt.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace crypto {

struct Provider {
  OSSL_LIB_CTX* context = nullptr;
  OSSL_PROVIDER* base = nullptr;
  OSSL_PROVIDER* legacy = nullptr;  // null when the legacy provider is missing
  // Fetched once: a fetch per hash would cost more than the hash itself.
  EVP_MD* md5 = nullptr;
  EVP_MD* sha1 = nullptr;
  EVP_CIPHER* rc4 = nullptr;  // null without the legacy provider
};

struct Hash {
  Provider* provider = nullptr;
  const EVP_MD* md = nullptr;
  EVP_MD_CTX* context = nullptr;
  bool finished = false;
  unsigned char value[EVP_MAX_MD_SIZE] = {};
  unsigned int valueLength = 0;
};

namespace {

constexpr size_t kRc4KeyBytes = 16;

}  // namespace

struct Key {
  Provider* provider = nullptr;
  // Either an RC4 key or an RSA public key.
  unsigned char rc4[kRc4KeyBytes] = {};
  bool isRc4 = false;
  EVP_PKEY* publicKey = nullptr;
};

namespace {

// Failures here are answered with a result; the reasons OpenSSL queues for
// them are dropped so they never reach the caller's own OpenSSL error queue.
class ErrorMark {
 public:
  ErrorMark() { ERR_set_mark(); }
  ~ErrorMark() { ERR_pop_to_mark(); }
  ErrorMark(const ErrorMark&) = delete;
  ErrorMark& operator=(const ErrorMark&) = delete;
};

}  // namespace

void InitLibrary() { OPENSSL_init_crypto(0, nullptr); }

Provider* AcquireContext() {
  ErrorMark mark;
  Provider* provider = new (std::nothrow) Provider;
  if (provider == nullptr) return nullptr;
  provider->context = OSSL_LIB_CTX_new();
  if (provider->context != nullptr) {
    provider->base = OSSL_PROVIDER_load(provider->context, "default");
    provider->legacy = OSSL_PROVIDER_load(provider->context, "legacy");
  }
  if (provider->base != nullptr) {
    provider->md5 = EVP_MD_fetch(provider->context, "MD5", nullptr);
    provider->sha1 = EVP_MD_fetch(provider->context, "SHA1", nullptr);
  }
  if (provider->legacy != nullptr)
    provider->rc4 = EVP_CIPHER_fetch(provider->context, "RC4", nullptr);
  if (provider->md5 == nullptr || provider->sha1 == nullptr) {
    ReleaseContext(provider);
    return nullptr;
  }
  return provider;
}

void ReleaseContext(Provider* provider) {
  if (provider == nullptr) return;
  EVP_CIPHER_free(provider->rc4);
  EVP_MD_free(provider->sha1);
  EVP_MD_free(provider->md5);
  if (provider->legacy != nullptr) OSSL_PROVIDER_unload(provider->legacy);
  if (provider->base != nullptr) OSSL_PROVIDER_unload(provider->base);
  OSSL_LIB_CTX_free(provider->context);
  delete provider;
}

Hash* CreateHash(Provider* provider, Algorithm algorithm) {
  if (provider == nullptr) return nullptr;
  const EVP_MD* md = nullptr;
  switch (algorithm) {
    case kMd5:
      md = provider->md5;
      break;
    case kSha1:
      md = provider->sha1;
      break;
  }
  if (md == nullptr) return nullptr;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (context == nullptr) return nullptr;
  if (EVP_DigestInit_ex2(context, md, nullptr) != 1) {
    EVP_MD_CTX_free(context);
    return nullptr;
  }
  Hash* hash = new (std::nothrow) Hash;
  if (hash == nullptr) {
    EVP_MD_CTX_free(context);
    return nullptr;
  }
  hash->provider = provider;
  hash->md = md;
  hash->context = context;
  return hash;
}

bool HashData(Hash* hash, const unsigned char* data, size_t length) {
  if (hash == nullptr || hash->finished) return false;
  if (length == 0) return true;
  if (data == nullptr) return false;
  return EVP_DigestUpdate(hash->context, data, length) == 1;
}

namespace {

bool Finish(Hash* hash) {
  if (hash == nullptr) return false;
  if (!hash->finished) {
    if (EVP_DigestFinal_ex(hash->context, hash->value, &hash->valueLength) != 1) return false;
    hash->finished = true;
  }
  return true;
}

}  // namespace

bool GetHashValue(Hash* hash, unsigned char* out, size_t size, size_t* written) {
  if (!Finish(hash) || out == nullptr || size < hash->valueLength) return false;
  std::memcpy(out, hash->value, hash->valueLength);
  if (written != nullptr) *written = hash->valueLength;
  return true;
}

void DestroyHash(Hash* hash) {
  if (hash == nullptr) return;
  EVP_MD_CTX_free(hash->context);
  OPENSSL_cleanse(hash->value, sizeof(hash->value));
  delete hash;
}

Key* DeriveRc4Key(Provider* provider, Hash* hash) {
  if (provider == nullptr || provider->rc4 == nullptr || hash == nullptr ||
      hash->provider != provider)
    return nullptr;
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
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  if (context == nullptr) return false;
  bool ok = EVP_EncryptInit_ex2(context, key->provider->rc4, key->rc4, nullptr, nullptr) == 1;
  // RC4 is a stream cipher: one update in place covers every byte, and the
  // final step adds nothing. Lengths above INT_MAX go in slices.
  size_t done = 0;
  while (ok && done < length) {
    const int slice = static_cast<int>(std::min<size_t>(length - done, 1u << 30));
    int outLength = 0;
    ok = EVP_EncryptUpdate(context, data + done, &outLength, data + done, slice) == 1 &&
         outLength == slice;
    done += static_cast<size_t>(slice);
  }
  EVP_CIPHER_CTX_free(context);
  return ok;
}

Key* ImportPublicKeyInfo(Provider* provider, const unsigned char* der, size_t length) {
  if (provider == nullptr || der == nullptr || length == 0 ||
      length > static_cast<size_t>(LONG_MAX))
    return nullptr;
  ErrorMark mark;
  const unsigned char* cursor = der;
  EVP_PKEY* publicKey =
      d2i_PUBKEY_ex(nullptr, &cursor, static_cast<long>(length), provider->context, nullptr);
  if (publicKey == nullptr) return nullptr;
  if (!EVP_PKEY_is_a(publicKey, "RSA")) {
    EVP_PKEY_free(publicKey);
    return nullptr;
  }
  Key* key = new (std::nothrow) Key;
  if (key == nullptr) {
    EVP_PKEY_free(publicKey);
    return nullptr;
  }
  key->provider = provider;
  key->publicKey = publicKey;
  return key;
}

bool VerifySignature(Hash* hash, const unsigned char* signature, size_t length, Key* key) {
  if (hash == nullptr || key == nullptr || key->publicKey == nullptr) return false;
  if (signature == nullptr && length != 0) return false;
  if (!Finish(hash)) return false;
  ErrorMark mark;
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
  std::reverse_copy(signature, signature + length, bigEndian);
  EVP_PKEY_CTX* context =
      EVP_PKEY_CTX_new_from_pkey(key->provider->context, key->publicKey, nullptr);
  if (context == nullptr) return false;
  const bool ok = EVP_PKEY_verify_init(context) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) == 1 &&
                  EVP_PKEY_CTX_set_signature_md(context, hash->md) == 1 &&
                  EVP_PKEY_verify(context, bigEndian, length, hash->value, hash->valueLength) == 1;
  EVP_PKEY_CTX_free(context);
  return ok;
}

void DestroyKey(Key* key) {
  if (key == nullptr) return;
  EVP_PKEY_free(key->publicKey);
  OPENSSL_cleanse(key->rc4, sizeof(key->rc4));
  delete key;
}

}  // namespace crypto
