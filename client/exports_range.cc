// Whole-range query exports.
#include "client/include/melvane.h"
#include "client/status.h"

int QuerySettledOrder(const char*, const char*, char**) { return melvane::kUnknownError; }

int QuerySettledOrderSQ(const char*, const char*, char**) { return melvane::kUnknownError; }

int QuerySettledOrderBySettleDate(const char*, const char*, char**) {
  return melvane::kUnknownError;
}

int QuerySettledOrderBySettleDateSQ(const char*, const char*, char**) {
  return melvane::kUnknownError;
}

int QueryTransact(const char*, char**) { return melvane::kUnknownError; }

int QueryTransactSQ(const char*, char**) { return melvane::kUnknownError; }

int QueryUnsettledOrder(char**) { return melvane::kUnknownError; }

int QueryRefund(const char*, const char*, char**) { return melvane::kUnknownError; }
