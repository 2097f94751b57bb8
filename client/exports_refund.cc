// Refund export.
#include "client/include/melvane.h"
#include "client/status.h"

int RefundOrder(const char*, const char*, const char*, const char*, const char*) {
  return melvane::kUnknownError;
}
