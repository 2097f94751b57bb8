// Single-order query, settlement and cancellation exports.
#include "export_guard.h"
#include "melvane.h"

using melvane::Enter;
using melvane::theApp;

namespace {

// The failure codes passed below are for exceptions only. A status the agent returns goes to the
// caller unchanged, and a refusal for want of the HTTP layer is 17.
constexpr unsigned kRules = melvane::kNeedsHttp | melvane::kSetsDetail;

}  // namespace

int QuerySingleOrder(const char* date, const char* billNo, char** out) {
  return Enter(kRules, int{melvane::kCannotGetSingle},
               [&] { return theApp.agent.QuerySingleOrder(date, billNo, out, 0); });
}

// Differs from QuerySingleOrder only in the final 1 passed to the agent.
int QuerySingleOrderSpecial(const char* date, const char* billNo, char** out) {
  return Enter(kRules, int{melvane::kCannotGetSingle},
               [&] { return theApp.agent.QuerySingleOrder(date, billNo, out, 1); });
}

// Settling and cancelling share one agent method, and the last letter selects the operation: Y
// settles, P settles a part and N cancels. Only P comes with an amount; the others pass null.
int SettleOrder(const char* coNo, const char* billNo, const char* refNo) {
  return Enter(kRules, int{melvane::kCannotSettleOrCancel},
               [&] { return theApp.agent.SettleOrCancel(coNo, billNo, refNo, nullptr, "Y"); });
}

int SettlePartOrder(const char* coNo, const char* billNo, const char* refNo,
                    const char* partAmount) {
  return Enter(kRules, int{melvane::kCannotSettleOrCancel},
               [&] { return theApp.agent.SettleOrCancel(coNo, billNo, refNo, partAmount, "P"); });
}

int CancelOrder(const char* coNo, const char* billNo, const char* refNo) {
  return Enter(kRules, int{melvane::kCannotSettleOrCancel},
               [&] { return theApp.agent.SettleOrCancel(coNo, billNo, refNo, nullptr, "N"); });
}
