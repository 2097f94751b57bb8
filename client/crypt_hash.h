// CCryptHash: a SHA-1 or MD5 hash object on the library's provider context,
// with its value as hexadecimal text.
#ifndef CLIENT_CRYPT_HASH_H_
#define CLIENT_CRYPT_HASH_H_

#include <cstddef>

#include "platform/crypt/crypt.h"

namespace melvane {

// The library's one provider context, acquired at load; null when that failed.
extern crypto::Provider* g_hCryptProv;

constexpr crypto::Algorithm CALG_SHA1 = crypto::kSha1;
constexpr crypto::Algorithm CALG_MD5 = crypto::kMd5;

class CCryptHash {
 public:
  // Never fails: without a provider, or when the hash cannot be made,
  // created stays 0 and every later operation fails.
  explicit CCryptHash(crypto::Algorithm algorithm);
  ~CCryptHash();

  CCryptHash(const CCryptHash&) = delete;
  CCryptHash& operator=(const CCryptHash&) = delete;

  int HashData(const unsigned char* bytes, size_t length);
  // The text's bytes without its terminator; calls in a row hash the texts joined.
  int HashText(const char* text);
  // Takes the value into value[]; no data is taken after it.
  int GetValue();
  // The 20 value bytes as 40 lowercase hexadecimal digits and a zero. A null
  // buffer gets a new one of 41 bytes, which the caller releases with delete[].
  char* ToHex(char* buffer);
  // 1 when text holds the value in hexadecimal digits of either case, each
  // pair read as sscanf's "%2X" reads it; characters after the 40th are not
  // looked at.
  int CompareHex(const char* text);

  crypto::Hash* handle;
  int created;
  unsigned char value[20];
};

}  // namespace melvane

#endif  // CLIENT_CRYPT_HASH_H_
