// Refund export.
#include "export_guard.h"
#include "melvane.h"

using melvane::Enter;
using melvane::theApp;

int RefundOrder(const char* date, const char* billNo, const char* amount, const char* desc,
                const char* key) {
  // Nothing is checked here: the agent receives the texts as given, null ones included. Running
  // out of memory gives kCannotRefund.
  return Enter(melvane::kNeedsHttp | melvane::kSetsDetail, int{melvane::kCannotRefund},
               [&] { return theApp.agent.RefundOrder(date, billNo, amount, desc, key); });
}
