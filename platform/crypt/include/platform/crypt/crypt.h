// Hashes, an RC4 key and RSA signature verification on OpenSSL's libcrypto,
// through provider, hash and key objects that callers hold by pointer.
//
// Everything runs in a library context of our own: RC4 lives in OpenSSL's
// legacy provider, and loading that into the process's default context would
// change what the caller's own OpenSSL code sees. When the legacy provider is
// missing the context still hashes and verifies; only DeriveRc4Key fails.
#ifndef PLATFORM_CRYPT_CRYPT_H_
#define PLATFORM_CRYPT_CRYPT_H_

#include <cstddef>

namespace crypto {

struct Provider;
struct Hash;
struct Key;

// Hash algorithms, by fixed numeric identifiers.
enum Algorithm : unsigned {
  kMd5 = 0x8003,
  kSha1 = 0x8004,
};

// Readies libcrypto, which registers its own clean-up to run at exit. Objects
// that release keys or contexts at exit must be made after this call, so
// their release comes before that clean-up.
void InitLibrary();

// The provider context: null when libcrypto cannot give us one.
Provider* AcquireContext();
void ReleaseContext(Provider* provider);

// A hash object; null when the provider is null or the algorithm unknown.
Hash* CreateHash(Provider* provider, Algorithm algorithm);
// Adds bytes; fails once the value has been taken.
bool HashData(Hash* hash, const unsigned char* data, size_t length);
// Finishes the hash and copies its value into out (size bytes of room);
// *written gets the value's length. Taking the value again gives the same.
bool GetHashValue(Hash* hash, unsigned char* out, size_t size, size_t* written);
void DestroyHash(Hash* hash);

// An RC4 key whose 128 key bits are the first 16 bytes of the hash value,
// without salt. Finishes the hash. Null when RC4 is not available.
Key* DeriveRc4Key(Provider* provider, Hash* hash);
// One final encryption in place, from the start of the key stream.
bool Encrypt(Key* key, unsigned char* data, size_t length);

// The RSA key of a DER X.509 SubjectPublicKeyInfo; null when the bytes do not
// decode or hold another kind of key.
Key* ImportPublicKeyInfo(Provider* provider, const unsigned char* der, size_t length);
// RSASSA-PKCS1-v1_5 over the hash's value with the hash's algorithm (the
// DigestInfo wrapping included). The signature comes least significant byte
// first. Finishes the hash.
bool VerifySignature(Hash* hash, const unsigned char* signature, size_t length, Key* key);

void DestroyKey(Key* key);

}  // namespace crypto

#endif  // PLATFORM_CRYPT_CRYPT_H_
