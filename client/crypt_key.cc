/*
 * Holds one key handle, either an RC4 key made from a text or an imported RSA public key, and
 * encrypts or checks signatures with it. A key must be derived or imported before it is used.
 * Deriving replaces a key already held, whereas importing keeps it.
 */
#include "crypt_key.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "base64.h"
#include "crypt_hash.h"

namespace melvane {

CCryptKey::~CCryptKey() {
  if (handle != nullptr) crypto::DestroyKey(handle);
}

void CCryptKey::DeriveFromText(const char* text) {
  CCryptHash hash(CALG_MD5);
  // A failed hash leaves nothing to derive from; the key stays empty.
  if (!hash.HashText(text)) return;
  crypto::Key* derived = crypto::DeriveRc4Key(g_hCryptProv, hash.handle);
  if (derived == nullptr) return;
  // The old key goes only once its replacement exists, so a failed derivation leaves a key already
  // held in place.
  if (handle != nullptr) crypto::DestroyKey(handle);
  handle = derived;
}

int CCryptKey::Encrypt(unsigned char* bytes, unsigned length) {
  return crypto::Encrypt(handle, bytes, length) ? 1 : 0;
}

int CCryptKey::EncryptToBase64(unsigned char* bytes, int* length, char** text) {
  // Counted in 64 bits: in 32 bits the size of a text of a gigabyte wraps.
  const std::uint64_t wanted = (4 * static_cast<std::uint64_t>(*length) + 8) / 3 + 1;
  if (*length < 0 || wanted > SIZE_MAX || wanted > static_cast<std::uint64_t>(INT_MAX)) {
    *text = nullptr;
    return 0;
  }
  // Four bytes give (16 + 8) / 3 + 1 = 9: eight characters and the terminating zero.
  const size_t size = static_cast<size_t>(wanted);
  *text = static_cast<char*>(std::malloc(size));
  if (*text == nullptr) return 0;
  // On failure the block stays in *text and *length keeps the byte count, so the caller still has
  // to free it.
  if (!Encrypt(bytes, static_cast<unsigned>(*length))) return 0;
  const int written = Base64Encode(bytes, *length, *text, static_cast<int>(size));
  (*text)[written] = '\0';
  *length = written;
  return 1;
}

int CCryptKey::ImportPublicKey(const unsigned char* der, int length) {
  if (handle != nullptr) return 1;
  if (length < 0) return 0;
  handle = crypto::ImportPublicKeyInfo(g_hCryptProv, der, static_cast<size_t>(length));
  return handle != nullptr ? 1 : 0;
}

int CCryptKey::VerifySignature(const unsigned char* data, size_t dataLength,
                               const unsigned char* signature, unsigned signatureLength) {
  if (handle == nullptr) return 0;
  CCryptHash hash(CALG_SHA1);
  if (!hash.HashData(data, dataLength)) return 0;
  return crypto::VerifySignature(hash.handle, signature, signatureLength, handle) ? 1 : 0;
}

}  // namespace melvane
