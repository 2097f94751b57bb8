#include "client/merchant_code.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "client/crypt_key.h"

namespace melvane {

namespace {

constexpr char kPlainFormat[] =
    "%010u|%s<$QelSplitter$>%s<$ClientIP$>%s</$ClientIP$><$GoodsType$>%s</$GoodsType$>"
    "<$Reserved$>%s</$Reserved$>";
// Ten digits and the format's fixed characters.
constexpr size_t kPlainOverhead = 103;
// The two "|", the 40 digits and the terminator.
constexpr size_t kCodeOverhead = 43;

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

}  // namespace

char* BuildMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                        const char* billNo, const char* amount, const char* merchantPara,
                        const char* merchantUrl, const char* payer, const char* payee,
                        const char* clientIp, const char* goodsType, const char* reserved,
                        char* out) {
  const size_t plainLength = std::strlen(payer) + std::strlen(payee) + std::strlen(clientIp) +
                             std::strlen(goodsType) + std::strlen(reserved) + kPlainOverhead;
  std::unique_ptr<char[]> plain(new char[plainLength + 1]);
  CCryptKey rc4;
  rc4.DeriveFromText(key);
  // The random number only salts the encrypted part; the bank decrypts it and
  // the generator stays the C runtime's, unseeded.
  std::snprintf(plain.get(), plainLength + 1, kPlainFormat, static_cast<unsigned>(std::rand()),
                payer, payee, clientIp, goodsType, reserved);

  int length = static_cast<int>(plainLength);
  char* encrypted = nullptr;
  const int ok =
      rc4.EncryptToBase64(reinterpret_cast<unsigned char*>(plain.get()), &length, &encrypted);
  std::unique_ptr<char, FreeDeleter> base64(encrypted);
  plain.reset();
  if (!ok) return nullptr;

  const size_t base64Length = static_cast<size_t>(length);
  char* code = out != nullptr ? out : new char[base64Length + kCodeOverhead];
  code[0] = '|';
  std::memcpy(code + 1, base64.get(), base64Length);
  code[base64Length + 1] = '|';
  code[base64Length + 2] = '\0';
  CCryptHash hash(CALG_SHA1);
  if (HashFields(key, base64.get(), date, branchId, coNo, billNo, amount, merchantPara, merchantUrl,
                 hash)) {
    hash.ToHex(code + base64Length + 2);
  }
  return code;
}

int HashFields(const char* key, const char* base64, const char* date, const char* branchId,
               const char* coNo, const char* billNo, const char* amount, const char* merchantPara,
               const char* merchantUrl, CCryptHash& hash) {
  if (!hash.created) return 0;
  const char* const fields[] = {key,    base64, date,         branchId,   coNo,
                                billNo, amount, merchantPara, merchantUrl};
  for (const char* field : fields) {
    if (!hash.HashText(field)) return 0;
  }
  return hash.GetValue();
}

int SplitMerchantCode(const char* code, std::string& base64, std::string& digest) {
  base64.clear();
  if (code[0] != '|') {
    digest = code;
    return 1;
  }
  const char* second = std::strchr(code + 1, '|');
  if (second == nullptr) return 0;
  base64.assign(code + 1, second);
  digest = second + 1;
  return 1;
}

int CheckMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                      const char* billNo, const char* amount, const char* merchantPara,
                      const char* merchantUrl, const char* code) {
  CCryptHash hash(CALG_SHA1);
  std::string base64;
  std::string digest;
  if (!SplitMerchantCode(code, base64, digest)) return 0;
  if (!HashFields(key, base64.c_str(), date, branchId, coNo, billNo, amount, merchantPara,
                  merchantUrl, hash))
    return 0;
  return hash.CompareHex(digest.c_str());
}

}  // namespace melvane
