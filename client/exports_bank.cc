// Exports for the bank's signatures and for merchant codes. They never touch
// the error detail, and LoadKey, GenMerchantCode and checkMerchantCode need
// no HTTP layer.
#include "crypt_key.h"
#include "export_guard.h"
#include "melvane.h"
#include "merchant_code.h"

using melvane::Enter;
using melvane::theApp;

// The 17 has two sources here: Enter's refusal while the HTTP layer is not usable, and an
// exception thrown during the check. The caller cannot tell them apart, and Enter records no
// detail for either.
int CheckInfoFromBank(const char* keyPath, const char* message) {
  return Enter(melvane::kNeedsHttp, int{melvane::kUnknownError},
               [&] { return theApp.agent.CheckInfoFromBank(keyPath, message); });
}

int CheckSignatureFromBank(const char* keyPath, const char* data, const char* signature) {
  return Enter(melvane::kNeedsHttp, int{melvane::kUnknownError},
               [&] { return theApp.agent.CheckSignatureFromBank(keyPath, data, signature); });
}

// Fills the shared bank key. Once a key is held, later calls return 1 without replacing it, so a
// different key cannot be loaded in the same process. An exception gives 0, as a failed import
// does.
int LoadKey(const unsigned char* der, int length) {
  return Enter(melvane::kPlain, 0,
               [&] { return melvane::g_hBankKey.ImportPublicKey(der, length); });
}

char* GenMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                      const char* billNo, const char* amount, const char* merchantPara,
                      const char* merchantUrl, const char* payer, const char* payee,
                      const char* clientIp, const char* goodsType, const char* reserved,
                      char* out) {
  // The cast makes Enter's Result a char*, matching what the body returns; a bare nullptr would be
  // deduced as a type of its own. An exception therefore reaches the caller as a null pointer.
  return Enter(melvane::kPlain, static_cast<char*>(nullptr), [&] {
    return melvane::BuildMerchantCode(key, date, branchId, coNo, billNo, amount, merchantPara,
                                      merchantUrl, payer, payee, clientIp, goodsType, reserved,
                                      out);
  });
}

#if defined(__i386__)
// Exported only in 32-bit x86 builds. An exception gives 0.
int checkMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                      const char* billNo, const char* amount, const char* merchantPara,
                      const char* merchantUrl, const char* merchantCode) {
  return Enter(melvane::kPlain, 0, [&] {
    return melvane::CheckMerchantCode(key, date, branchId, coNo, billNo, amount, merchantPara,
                                      merchantUrl, merchantCode);
  });
}
#endif
