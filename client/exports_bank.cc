// Exports for the bank's signatures and for merchant codes.
#include "client/include/melvane.h"
#include "client/status.h"

int CheckInfoFromBank(const char*, const char*) { return melvane::kUnknownError; }

int CheckSignatureFromBank(const char*, const char*, const char*) {
  return melvane::kUnknownError;
}

int LoadKey(const unsigned char*, int) { return 0; }

char* GenMerchantCode(const char*, const char*, const char*, const char*, const char*, const char*,
                      const char*, const char*, const char*, const char*, const char*, const char*,
                      const char*, char*) {
  return nullptr;
}

#if defined(__i386__)
int checkMerchantCode(const char*, const char*, const char*, const char*, const char*, const char*,
                      const char*, const char*, const char*) {
  return 0;
}
#endif
