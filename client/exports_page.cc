// Page-by-page query exports.
#include <string>

#include "export_guard.h"
#include "melvane.h"
#include "record_type.h"
#include "result_buffer.h"

using melvane::Enter;
using melvane::theApp;

namespace {

constexpr unsigned kRules = melvane::kNeedsHttp | melvane::kSetsDetail;

// A null date or out-pointer is refused first, with nothing sent and nothing
// else checked or changed but the detail, which is emptied.
bool NullArgument(std::initializer_list<const void*> arguments) {
  for (const void* argument : arguments) {
    if (argument == nullptr) {
      theApp.agent.ClearDetail();
      return true;
    }
  }
  return false;
}

// Hands a fetched page out, or leaves *out alone when the fetch failed.
int HandOut(int status, const std::string& page, char** out) {
  if (status != melvane::kSuccess) return status;
  *out = melvane::NewResultBuffer(page);
  return melvane::kSuccess;
}

// After the last page a call answers an empty page without asking the
// server, checking nothing else.
bool NoMorePages(char** out) {
  if (theApp.agent.HasNextPage() != 0) return false;
  *out = melvane::NewResultBuffer(std::string());
  return true;
}

int SettledPage(const char* beginDate, const char* endDate, int recordType, int count, char** out) {
  return Enter(kRules, int{melvane::kCannotGetSettled}, [&] {
    if (NullArgument({beginDate, endDate, out})) return int{melvane::kBadParameters};
    if (NoMorePages(out)) return int{melvane::kSuccess};
    std::string page;
    const int status = theApp.agent.FetchSettledPage(beginDate, endDate, recordType, count, page);
    return HandOut(status, page, out);
  });
}

}  // namespace

void PageReset() {
  if (!theApp.Usable()) return;
  theApp.agent.PageReset();
}

int HasNextPage() { return theApp.agent.HasNextPage(); }

int QuerySettledOrderByPage(const char* beginDate, const char* endDate, int count, char** out) {
  return SettledPage(beginDate, endDate, melvane::kByTradeDate, count, out);
}

int QuerySettledOrderByPageSQ(const char* beginDate, const char* endDate, int count, char** out) {
  return SettledPage(beginDate, endDate, melvane::kByTradeDateSQ, count, out);
}

int QuerySettledOrderBySettleDateByPage(const char* beginDate, const char* endDate, int count,
                                        char** out) {
  return SettledPage(beginDate, endDate, melvane::kBySettleDate, count, out);
}

int QuerySettledOrderBySettleDateByPageSQ(const char* beginDate, const char* endDate, int count,
                                          char** out) {
  return SettledPage(beginDate, endDate, melvane::kBySettleDateSQ, count, out);
}

int QueryTransactByPage(const char* date, int count, char** out) {
  return SettledPage(date, date, melvane::kBySettleDate, count, out);
}

int QueryTransactByPageSQ(const char* date, int count, char** out) {
  return SettledPage(date, date, melvane::kBySettleDateSQ, count, out);
}

int QueryUnsettledOrderByPage(int count, char** out) {
  return Enter(kRules, int{melvane::kCannotGetUnsettled}, [&] {
    if (NullArgument({out})) return int{melvane::kBadParameters};
    if (NoMorePages(out)) return int{melvane::kSuccess};
    std::string page;
    const int status = theApp.agent.FetchUnsettledPage(count, page);
    return HandOut(status, page, out);
  });
}

// Without the no-more-pages guard of the others: after the last page it asks
// the server again with the last position, which callers may rely on.
int QueryRefundByPage(const char* beginDate, const char* endDate, int count, char** out) {
  return Enter(kRules, int{melvane::kCannotGetRefund}, [&] {
    if (NullArgument({beginDate, endDate, out})) return int{melvane::kBadParameters};
    std::string page;
    const int status = theApp.agent.FetchRefundPage(beginDate, endDate, count, page);
    return HandOut(status, page, out);
  });
}
