// Whole-range query exports.
#include <string>

#include "concat_pages.h"
#include "export_guard.h"
#include "melvane.h"
#include "record_type.h"

using melvane::concatAll;
using melvane::concatSettled;
using melvane::Enter;
using melvane::theApp;

namespace {

// Shared by every Enter call below, so the settled, unsettled and refund queries run under the
// same guard rules.
constexpr unsigned kRules = melvane::kNeedsHttp | melvane::kSetsDetail;

// A null out-pointer or date is refused before anything is sent or reset;
// *out is then null when it can be written. The detail is emptied.
bool NullArgument(char** out, std::initializer_list<const char*> dates) {
  // Starts with out and then folds in the dates, so an empty list, as QueryUnsettledOrder passes,
  // leaves only out to check.
  bool null = out == nullptr;
  for (const char* date : dates) null = null || date == nullptr;
  if (!null) return false;
  // The null argument may be out itself, so it is tested again before being written through.
  if (out != nullptr) *out = nullptr;
  theApp.agent.ClearDetail();
  return true;
}

// A failure the guard catches leaves *out null: concatAll set it so first.
int Settled(const char* beginDate, const char* endDate, int recordType, char** out) {
  // The second argument is the status for a call that runs out of memory. The int{} casts give the
  // lambda's returns one type, which return type deduction requires.
  return Enter(kRules, int{melvane::kCannotGetSettled}, [&] {
    // Must come before the fetcher is built, since the fetcher takes the dates as given.
    if (NullArgument(out, {beginDate, endDate})) return int{melvane::kBadParameters};
    concatSettled fetcher(beginDate, endDate, recordType);
    return concatAll(fetcher, out);
  });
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

// One day is a range with equal ends: "20261203" asks for settlement dates 20261203 to 20261203.
int QueryTransact(const char* date, char** out) {
  return Settled(date, date, melvane::kBySettleDate, out);
}

int QueryTransactSQ(const char* date, char** out) {
  return Settled(date, date, melvane::kBySettleDateSQ, out);
}

int QueryUnsettledOrder(char** out) {
  return Enter(kRules, int{melvane::kCannotGetUnsettled}, [&] {
    if (NullArgument(out, {})) return int{melvane::kBadParameters};
    melvane::concatUnsettled fetcher;
    return concatAll(fetcher, out);
  });
}

int QueryRefund(const char* beginDate, const char* endDate, char** out) {
  return Enter(kRules, int{melvane::kCannotGetRefund}, [&] {
    if (NullArgument(out, {beginDate, endDate})) return int{melvane::kBadParameters};
    // Refunds are fetched page by page only here.
    struct concatRefund : melvane::concatPages {
      // A local class cannot use the enclosing function's parameters, so the dates come in through
      // the constructor.
      concatRefund(const char* beginDate, const char* endDate)
          : beginDate(beginDate), endDate(endDate) {}
      int fetch(int count, std::string& answer) override {
        return theApp.agent.FetchRefundPage(beginDate, endDate, count, answer);
      }
      // Borrowed from the caller, not copied; the fetcher ends before QueryRefund returns, so the
      // texts outlive it.
      const char* beginDate;
      const char* endDate;
    } fetcher(beginDate, endDate);
    return concatAll(fetcher, out);
  });
}
