// One-call symmetric encryption and decryption over OpenSSL. Algorithms,
// options and statuses are fixed numbers, which callers pass and test.
#ifndef PLATFORM_COMMONCRYPTO_CC_CRYPT_H_
#define PLATFORM_COMMONCRYPTO_CC_CRYPT_H_

#include <cstddef>
#include <cstdint>

namespace commoncrypto {

using CCOperation = uint32_t;
using CCAlgorithm = uint32_t;
using CCOptions = uint32_t;
using CCCryptorStatus = int32_t;

inline constexpr CCOperation kCCEncrypt = 0;
inline constexpr CCOperation kCCDecrypt = 1;

// AES takes a 16-, 24- or 32-byte key (AES-128, -192 or -256), DES an 8-byte
// key, triple DES a 24-byte key.
inline constexpr CCAlgorithm kCCAlgorithmAES128 = 0;
inline constexpr CCAlgorithm kCCAlgorithmDES = 1;
inline constexpr CCAlgorithm kCCAlgorithm3DES = 2;

inline constexpr CCOptions kCCOptionPKCS7Padding = 1;
inline constexpr CCOptions kCCOptionECBMode = 2;  // without it, CBC

inline constexpr size_t kCCBlockSizeAES128 = 16;
inline constexpr size_t kCCBlockSizeDES = 8;
inline constexpr size_t kCCBlockSize3DES = 8;

inline constexpr CCCryptorStatus kCCSuccess = 0;
inline constexpr CCCryptorStatus kCCParamError = -4300;
inline constexpr CCCryptorStatus kCCBufferTooSmall = -4301;
inline constexpr CCCryptorStatus kCCMemoryFailure = -4302;
inline constexpr CCCryptorStatus kCCAlignmentError = -4303;
inline constexpr CCCryptorStatus kCCDecodeError = -4304;
inline constexpr CCCryptorStatus kCCUnimplemented = -4305;
inline constexpr CCCryptorStatus kCCKeySizeError = -4310;

// Encrypts or decrypts `dataIn` in one call. `iv` is read in CBC mode only:
// null for an all-zero vector, else at least one block (`ivLength`), of which
// the first block is used. On success `*dataOutMoved` is the output length;
// with kCCBufferTooSmall it is the length that was needed, and nothing is
// written. Failures: kCCParamError (unknown operation or algorithm, IV shorter
// than a block), kCCKeySizeError, kCCAlignmentError (input not whole blocks
// without padding), kCCDecodeError (padding that does not check out),
// kCCBufferTooSmall, kCCUnimplemented (the cipher is not available, as single
// DES is when OpenSSL's legacy provider is missing), kCCMemoryFailure.
CCCryptorStatus CCCrypt(CCOperation op, CCAlgorithm alg, CCOptions options, const void* key,
                        size_t keyLength, const void* iv, size_t ivLength, const void* dataIn,
                        size_t dataInLength, void* dataOut, size_t dataOutAvailable,
                        size_t* dataOutMoved);

}  // namespace commoncrypto

#endif  // PLATFORM_COMMONCRYPTO_CC_CRYPT_H_
