// Whole-range query exports.
#include <string>

#include "client/app.h"
#include "client/concat_pages.h"
#include "client/include/melvane.h"
#include "client/record_type.h"
#include "client/status.h"

using melvane::concatAll;
using melvane::concatSettled;
using melvane::theApp;

namespace {

int Settled(const char* beginDate, const char* endDate, int recordType, char** out) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  concatSettled fetcher(beginDate, endDate, recordType);
  return concatAll(fetcher, out);
}

}  // namespace

int QuerySettledOrder(const char* beginDate, const char* endDate, char** out) {
  return Settled(beginDate, endDate, melvane::kByTradeDate, out);
}

int QuerySettledOrderSQ(const char* beginDate, const char* endDate, char** out) {
  return Settled(beginDate, endDate, melvane::kByTradeDateSQ, out);
}

int QuerySettledOrderBySettleDate(const char* beginDate, const char* endDate, char** out) {
  return Settled(beginDate, endDate, melvane::kBySettleDate, out);
}

int QuerySettledOrderBySettleDateSQ(const char* beginDate, const char* endDate, char** out) {
  return Settled(beginDate, endDate, melvane::kBySettleDateSQ, out);
}

int QueryTransact(const char* date, char** out) {
  return Settled(date, date, melvane::kBySettleDate, out);
}

int QueryTransactSQ(const char* date, char** out) {
  return Settled(date, date, melvane::kBySettleDateSQ, out);
}

int QueryUnsettledOrder(char** out) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  melvane::concatUnsettled fetcher;
  return concatAll(fetcher, out);
}

int QueryRefund(const char* beginDate, const char* endDate, char** out) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  // Refunds are fetched page by page only here.
  struct concatRefund : melvane::concatPages {
    concatRefund(const char* beginDate, const char* endDate)
        : beginDate(beginDate), endDate(endDate) {}
    int fetch(int count, std::string& answer) override {
      return theApp.agent.FetchRefundPage(beginDate, endDate, count, answer);
    }
    const char* beginDate;
    const char* endDate;
  } fetcher(beginDate, endDate);
  return concatAll(fetcher, out);
}
