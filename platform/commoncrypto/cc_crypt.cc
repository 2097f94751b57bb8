#include "platform/commoncrypto/cc_crypt.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/openssl/library_context.h"

namespace commoncrypto {

namespace {

// The ciphers come from a library context of our own, so that loading the
// legacy provider for single DES leaves the process's default context as
// the host set it up.
const ossl::LibraryContext& Library() {
  static const ossl::LibraryContext library;
  return library;
}

// Null when the cipher cannot be had (single DES without the legacy provider).
ossl::Ptr<EVP_CIPHER> FetchCipher(const std::string& name) {
  if (Library().get() == nullptr) return nullptr;
  ossl::ErrorMark mark;
  return ossl::Ptr<EVP_CIPHER>(EVP_CIPHER_fetch(Library().get(), name.c_str(), nullptr));
}

// The OpenSSL name of the cipher, or empty for a key length the algorithm
// does not take.
std::string CipherName(CCAlgorithm alg, size_t keyLength, bool ecb) {
  std::string name;
  switch (alg) {
    case kCCAlgorithmAES128:
      if (keyLength == 16) name = "AES-128";
      if (keyLength == 24) name = "AES-192";
      if (keyLength == 32) name = "AES-256";
      break;
    case kCCAlgorithmDES:
      if (keyLength == 8) name = "DES";
      break;
    case kCCAlgorithm3DES:
      if (keyLength == 24) name = "DES-EDE3";
      break;
  }
  if (name.empty()) return name;
  return name + (ecb ? "-ECB" : "-CBC");
}

size_t BlockSize(CCAlgorithm alg) {
  if (alg == kCCAlgorithmAES128) return kCCBlockSizeAES128;
  return alg == kCCAlgorithmDES ? kCCBlockSizeDES : kCCBlockSize3DES;
}

}  // namespace

CCCryptorStatus CCCrypt(CCOperation op, CCAlgorithm alg, CCOptions options, const void* key,
                        size_t keyLength, const void* iv, size_t ivLength, const void* dataIn,
                        size_t dataInLength, void* dataOut, size_t dataOutAvailable,
                        size_t* dataOutMoved) {
  if (op != kCCEncrypt && op != kCCDecrypt) return kCCParamError;
  if (alg != kCCAlgorithmAES128 && alg != kCCAlgorithmDES && alg != kCCAlgorithm3DES) {
    return kCCParamError;
  }
  if (dataOutMoved == nullptr || (dataIn == nullptr && dataInLength != 0) ||
      dataInLength > INT_MAX - 64) {
    return kCCParamError;
  }
  const bool ecb = (options & kCCOptionECBMode) != 0;
  const bool padding = (options & kCCOptionPKCS7Padding) != 0;
  const size_t block = BlockSize(alg);
  if (key == nullptr) return kCCParamError;
  const std::string name = CipherName(alg, keyLength, ecb);
  if (name.empty()) return kCCKeySizeError;
  if (!ecb && iv != nullptr && ivLength < block) return kCCParamError;
  if (!padding && dataInLength % block != 0) return kCCAlignmentError;

  const ossl::Ptr<EVP_CIPHER> cipher = FetchCipher(name);
  if (!cipher) return kCCUnimplemented;
  const ossl::Ptr<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return kCCMemoryFailure;

  const unsigned char zeroIv[kCCBlockSizeAES128] = {};
  const unsigned char* ivBytes = nullptr;
  if (!ecb) ivBytes = iv ? static_cast<const unsigned char*>(iv) : zeroIv;
  if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), static_cast<const unsigned char*>(key), ivBytes,
                         op == kCCEncrypt ? 1 : 0, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0) != 1) {
    ERR_clear_error();
    return kCCParamError;
  }

  // Work in a buffer of our own so that a short output buffer is never
  // written past; it may hold plain text, so it is wiped afterwards.
  std::vector<unsigned char> work(dataInLength + block);
  int updated = 0;
  int finished = 0;
  CCCryptorStatus status = kCCSuccess;
  if (EVP_CipherUpdate(ctx.get(), work.data(), &updated,
                       static_cast<const unsigned char*>(dataIn ? dataIn : zeroIv),
                       static_cast<int>(dataInLength)) != 1) {
    status = kCCParamError;
  } else if (EVP_CipherFinal_ex(ctx.get(), work.data() + updated, &finished) != 1) {
    status = op == kCCDecrypt ? kCCDecodeError : kCCParamError;
  }
  if (status != kCCSuccess) {
    ERR_clear_error();
    OPENSSL_cleanse(work.data(), work.size());
    return status;
  }
  const size_t produced = static_cast<size_t>(updated) + static_cast<size_t>(finished);
  *dataOutMoved = produced;
  if (produced > dataOutAvailable || (produced != 0 && dataOut == nullptr)) {
    status = kCCBufferTooSmall;
  } else if (produced != 0) {
    std::memcpy(dataOut, work.data(), produced);
  }
  OPENSSL_cleanse(work.data(), work.size());
  return status;
}

}  // namespace commoncrypto
