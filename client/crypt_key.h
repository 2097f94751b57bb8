// CCryptKey: an RC4 key derived from a text, or the bank's RSA public key.
#ifndef CLIENT_CRYPT_KEY_H_
#define CLIENT_CRYPT_KEY_H_

#include "platform/crypt/crypt.h"

namespace melvane {

class CCryptKey {
 public:
  constexpr CCryptKey() : handle(nullptr) {}
  ~CCryptKey();

  CCryptKey(const CCryptKey&) = delete;
  CCryptKey& operator=(const CCryptKey&) = delete;

  // RC4 keyed with the 16-byte MD5 digest of the text, no salt. The key
  // stays empty when it cannot be made.
  void DeriveFromText(const char* text);
  // One final encryption in place; RC4 keeps the length.
  int Encrypt(unsigned char* bytes, unsigned length);
  // Encrypts bytes in place and puts their Star Base64 text into a block from
  // malloc of (4 * length + 8) / 3 + 1 bytes, stored in *text for the caller
  // to free; *length becomes the number of characters. 0 when the encryption
  // fails (the block is then still the caller's, its content undefined).
  int EncryptToBase64(unsigned char* bytes, int* length, char** text);
  // Imports a DER SubjectPublicKeyInfo holding an RSA key. A key once held is
  // kept: then 1 at once, the bytes not looked at.
  int ImportPublicKey(const unsigned char* der, int length);
  // RSASSA-PKCS1-v1_5 with SHA-1 over data; the signature least significant
  // byte first.
  int VerifySignature(const unsigned char* data, size_t dataLength, const unsigned char* signature,
                      unsigned signatureLength);

  crypto::Key* handle;
};

// The bank's public key, empty until the first successful import.
extern CCryptKey g_hBankKey;

}  // namespace melvane

#endif  // CLIENT_CRYPT_KEY_H_
