// Keyed-hash message authentication in one call, over OpenSSL.
#ifndef PLATFORM_COMMONCRYPTO_CC_HMAC_H_
#define PLATFORM_COMMONCRYPTO_CC_HMAC_H_

#include <cstddef>
#include <cstdint>

namespace commoncrypto {

using CCHmacAlgorithm = uint32_t;
inline constexpr CCHmacAlgorithm kCCHmacAlgSHA1 = 0;
inline constexpr size_t CC_SHA1_DIGEST_LENGTH = 20;

// Writes the HMAC of `data` under `key` (RFC 2104) to `macOut`, which holds
// the digest length of the algorithm. False when it could not be computed.
bool CCHmac(CCHmacAlgorithm algorithm, const void* key, size_t keyLength, const void* data,
            size_t dataLength, void* macOut);

}  // namespace commoncrypto

#endif  // PLATFORM_COMMONCRYPTO_CC_HMAC_H_
