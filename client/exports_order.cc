// Single-order query, settlement and cancellation exports.
#include "client/include/melvane.h"
#include "client/status.h"

int QuerySingleOrder(const char*, const char*, char**) { return melvane::kUnknownError; }

int QuerySingleOrderSpecial(const char*, const char*, char**) { return melvane::kUnknownError; }

int SettleOrder(const char*, const char*, const char*) { return melvane::kUnknownError; }

int SettlePartOrder(const char*, const char*, const char*, const char*) {
  return melvane::kUnknownError;
}

int CancelOrder(const char*, const char*, const char*) { return melvane::kUnknownError; }
