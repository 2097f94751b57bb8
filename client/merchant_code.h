// Merchant codes: the payer, payee, client address, goods type and a reserved
// text encrypted under the merchant's key, bound to the order by a SHA-1 digest.
#ifndef CLIENT_MERCHANT_CODE_H_
#define CLIENT_MERCHANT_CODE_H_

#include <string_view>

#include "crypt_hash.h"

namespace melvane {

// Builds "|" Star Base64 "|" digest into out, which must hold the code and
// its terminator (the size is not checked), or into a new result buffer when
// out is null. Null when a text is null, when the plain text would be too
// long for a code (beyond about a gigabyte) or cannot be encrypted (no RC4 key).
char* BuildMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                        const char* billNo, const char* amount, const char* merchantPara,
                        const char* merchantUrl, const char* payer, const char* payee,
                        const char* clientIp, const char* goodsType, const char* reserved,
                        char* out);

// Feeds the nine texts of the digest into hash, in this order, and takes its
// value: 1, or 0 as soon as the hash was not made or a text fails to hash.
int HashFields(const char* key, const char* base64, const char* date, const char* branchId,
               const char* coNo, const char* billNo, const char* amount, const char* merchantPara,
               const char* merchantUrl, CCryptHash& hash);
int HashFields(const char* key, std::string_view base64, const char* date, const char* branchId,
               const char* coNo, const char* billNo, const char* amount, const char* merchantPara,
               const char* merchantUrl, CCryptHash& hash);

// Cuts a code into its Star Base64 part and its digest part. A code without a
// leading "|" is a bare digest over an empty Base64 part. 0 for a code that
// starts with "|" and has no second "|".
// The parts point into code.
int SplitMerchantCode(const char* code, std::string_view& base64, std::string_view& digest);

// 1 when the code's digest matches the key and the order texts, else 0 (also
// for a null text).
int CheckMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                      const char* billNo, const char* amount, const char* merchantPara,
                      const char* merchantUrl, const char* code);

}  // namespace melvane

#endif  // CLIENT_MERCHANT_CODE_H_
