// Exports for the bank's signatures and for merchant codes.
#include <new>

#include "client/app.h"
#include "client/crypt_key.h"
#include "client/include/melvane.h"
#include "client/merchant_code.h"
#include "client/status.h"

using melvane::theApp;

int CheckInfoFromBank(const char* keyPath, const char* message) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.CheckInfoFromBank(keyPath, message);
}

int CheckSignatureFromBank(const char* keyPath, const char* data, const char* signature) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.CheckSignatureFromBank(keyPath, data, signature);
}

int LoadKey(const unsigned char* der, int length) {
  return melvane::g_hBankKey.ImportPublicKey(der, length);
}

char* GenMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                      const char* billNo, const char* amount, const char* merchantPara,
                      const char* merchantUrl, const char* payer, const char* payee,
                      const char* clientIp, const char* goodsType, const char* reserved,
                      char* out) {
  try {
    return melvane::BuildMerchantCode(key, date, branchId, coNo, billNo, amount, merchantPara,
                                      merchantUrl, payer, payee, clientIp, goodsType, reserved,
                                      out);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

#if defined(__i386__)
int checkMerchantCode(const char* key, const char* date, const char* branchId, const char* coNo,
                      const char* billNo, const char* amount, const char* merchantPara,
                      const char* merchantUrl, const char* merchantCode) {
  try {
    return melvane::CheckMerchantCode(key, date, branchId, coNo, billNo, amount, merchantPara,
                                      merchantUrl, merchantCode);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
#endif
