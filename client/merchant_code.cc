#include "merchant_code.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "crypt_key.h"
#include "result_buffer.h"

namespace melvane {

namespace {

constexpr char kPlainFormat[] =
    "%010u|%s<$QelSplitter$>%s<$ClientIP$>%s</$ClientIP$><$GoodsType$>%s</$GoodsType$>"
    "<$Reserved$>%s</$Reserved$>";
// Ten digits and the format's fixed characters.
constexpr size_t kPlainOverhead = 103;
// The two "|", the 40 digits and the terminator.
constexpr size_t kCodeOverhead = 43;
// The longest plain text taken: about a gigabyte, beyond which the sizes of
// its Base64 text no longer fit 32 bits (in the 32-bit flavour they would
// wrap and the encrypted part come out empty). Both flavours refuse the same.
constexpr std::uint64_t kMaxPlainLength = (UINT32_MAX - 8) / 4;

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

}  // namespace

char* BuildMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                        const char* billNo, const char* amount, const char* merchantPara,
                        const char* merchantUrl, const char* payer, const char* payee,
                        const char* clientIp, const char* goodsType, const char* reserved,
                        char* out) {
  for (const char* text : {key, date, branchId, coNo, billNo, amount, merchantPara, merchantUrl,
                           payer, payee, clientIp, goodsType, reserved}) {
    if (text == nullptr) return nullptr;
  }
  // Counted wide enough that five long texts (or one text given five times)
  // cannot wrap the sum.
  std::uint64_t total = kPlainOverhead;
  for (const char* text : {payer, payee, clientIp, goodsType, reserved}) total += std::strlen(text);
  if (total > kMaxPlainLength) return nullptr;
  const size_t plainLength = static_cast<size_t>(total);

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
  char* code = out != nullptr ? out : AllocateResultBuffer(base64Length + kCodeOverhead - 1);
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
  return HashFields(key, std::string_view(base64), date, branchId, coNo, billNo, amount,
                    merchantPara, merchantUrl, hash);
}

int HashFields(const char* key, std::string_view base64, const char* date, const char* branchId,
               const char* coNo, const char* billNo, const char* amount, const char* merchantPara,
               const char* merchantUrl, CCryptHash& hash) {
  if (!hash.created) return 0;
  if (!hash.HashText(key)) return 0;
  if (!hash.HashData(reinterpret_cast<const unsigned char*>(base64.data()), base64.size())) {
    return 0;
  }
  for (const char* field : {date, branchId, coNo, billNo, amount, merchantPara, merchantUrl}) {
    if (!hash.HashText(field)) return 0;
  }
  return hash.GetValue();
}

int SplitMerchantCode(const char* code, std::string_view& base64, std::string_view& digest) {
  base64 = std::string_view();
  if (code[0] != '|') {
    digest = code;
    return 1;
  }
  const char* second = std::strchr(code + 1, '|');
  if (second == nullptr) return 0;
  base64 = std::string_view(code + 1, static_cast<size_t>(second - (code + 1)));
  digest = second + 1;
  return 1;
}

int CheckMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                      const char* billNo, const char* amount, const char* merchantPara,
                      const char* merchantUrl, const char* code) {
  for (const char* text :
       {key, date, branchId, coNo, billNo, amount, merchantPara, merchantUrl, code}) {
    if (text == nullptr) return 0;
  }
  CCryptHash hash(CALG_SHA1);
  // The parts are read where they stand: a code of any length is never copied.
  std::string_view base64;
  std::string_view digest;
  if (!SplitMerchantCode(code, base64, digest)) return 0;
  if (!HashFields(key, base64, date, branchId, coNo, billNo, amount, merchantPara, merchantUrl,
                  hash))
    return 0;
  return hash.CompareHex(digest.data());
}

}  // namespace melvane
