// Page-by-page query exports.
#include "client/app.h"
#include "client/include/melvane.h"
#include "client/status.h"

using melvane::theApp;

void PageReset() {
  if (!theApp.Usable()) return;
  theApp.agent.PageReset();
}

int HasNextPage() { return theApp.agent.HasNextPage(); }

int QuerySettledOrderByPage(const char*, const char*, int, char**) { return melvane::kUnknownError; }

int QuerySettledOrderByPageSQ(const char*, const char*, int, char**) {
  return melvane::kUnknownError;
}

int QuerySettledOrderBySettleDateByPage(const char*, const char*, int, char**) {
  return melvane::kUnknownError;
}

int QuerySettledOrderBySettleDateByPageSQ(const char*, const char*, int, char**) {
  return melvane::kUnknownError;
}

int QueryTransactByPage(const char*, int, char**) { return melvane::kUnknownError; }

int QueryTransactByPageSQ(const char*, int, char**) { return melvane::kUnknownError; }

int QueryUnsettledOrderByPage(int, char**) { return melvane::kUnknownError; }

int QueryRefundByPage(const char*, const char*, int, char**) { return melvane::kUnknownError; }
