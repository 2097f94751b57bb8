// Refund export.
#include "client/app.h"
#include "client/include/melvane.h"
#include "client/status.h"

using melvane::theApp;

int RefundOrder(const char* date, const char* billNo, const char* amount, const char* desc,
                const char* key) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.RefundOrder(date, billNo, amount, desc, key);
}
