// Checks of texts the bank signed, against the bank's public key.
#ifndef CLIENT_BANK_SIGNATURE_H_
#define CLIENT_BANK_SIGNATURE_H_

#include <cstddef>

namespace melvane {

// Room of each working buffer: a signature text holds at most 1023 characters.
constexpr int kSignatureBufferSize = 1024;

// Imports the key bytes into the bank key unless it already holds one, then
// verifies the signature, given most significant byte first, over data.
// 0 when trusted, -1 when not.
int VerifyBankSignature(const unsigned char* key, int keyLength, const unsigned char* data,
                        size_t dataLength, const unsigned char* signature, int signatureLength);

}  // namespace melvane

#endif  // CLIENT_BANK_SIGNATURE_H_
