// Single-order query, settlement and cancellation exports.
#include "client/app.h"
#include "client/include/melvane.h"
#include "client/status.h"

using melvane::theApp;

int QuerySingleOrder(const char* date, const char* billNo, char** out) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.QuerySingleOrder(date, billNo, out, 0);
}

int QuerySingleOrderSpecial(const char* date, const char* billNo, char** out) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.QuerySingleOrder(date, billNo, out, 1);
}

int SettleOrder(const char* coNo, const char* billNo, const char* refNo) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.SettleOrCancel(coNo, billNo, refNo, nullptr, "Y");
}

int SettlePartOrder(const char* coNo, const char* billNo, const char* refNo,
                    const char* partAmount) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.SettleOrCancel(coNo, billNo, refNo, partAmount, "P");
}

int CancelOrder(const char* coNo, const char* billNo, const char* refNo) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.SettleOrCancel(coNo, billNo, refNo, nullptr, "N");
}
