/*
 * Computes an HMAC-SHA1 through OpenSSL's one-shot call and reports success only when a full
 * 20-byte digest came back.
 */
#include "platform/commoncrypto/cc_hmac.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <climits>

namespace commoncrypto {

bool CCHmac(CCHmacAlgorithm algorithm, const void* key, size_t keyLength, const void* data,
            size_t dataLength, void* macOut) {
  // OpenSSL takes the key length as an int, so the cast below would change a larger value.
  if (algorithm != kCCHmacAlgSHA1 || keyLength > INT_MAX) return false;
  static const unsigned char kNoBytes = 0;  // OpenSSL wants a pointer even for no bytes
  unsigned int length = 0;
  return HMAC(EVP_sha1(), key ? key : &kNoBytes, static_cast<int>(keyLength),
              data ? static_cast<const unsigned char*>(data) : &kNoBytes, dataLength,
              static_cast<unsigned char*>(macOut), &length) != nullptr &&
         length == CC_SHA1_DIGEST_LENGTH;
}

}  // namespace commoncrypto
