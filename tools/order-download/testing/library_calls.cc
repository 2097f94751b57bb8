// The client library takes no locks, so a test program linking this file
// fails the running test whenever a call into the library begins while
// another is still in flight. Every export is defined here again: the
// program's calls reach these definitions first, as the executable's own
// symbols come before the library's, and each passes on to the library's
// export through dlsym(RTLD_NEXT). checkMerchantCode, which only the 32-bit
// flavour has, is left out: these tests are built in 64 bits only.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "melvane.h"

namespace halvet {
namespace {

// Guards the list only and is not held during a library call. Holding it there would put the calls
// in line and hide the very overlaps to be found.
std::mutex g_mu;
// The same export may appear twice when two threads are in it. The pointers are to string literals
// made by the macro, so they stay valid.
std::vector<const char*> g_inFlight;  // the calls begun and not yet returned

// One call into the library, from its start to its return.
class InFlight {
 public:
  // Looking at the others and adding itself happen under one lock, so of two overlapping calls the
  // later one to register sees the earlier. If A is in flight when B begins, B reports A; if C
  // then begins, it reports both A and B.
  explicit InFlight(const char* name) : name_(name) {
    std::string others;
    {
      std::lock_guard<std::mutex> lock(g_mu);
      for (const char* other : g_inFlight) {
        if (!others.empty()) others += ", ";
        others += other;
      }
      g_inFlight.push_back(name);
    }
    // Reported after the lock is released, so that other calls can begin and end meanwhile.
    // ADD_FAILURE does not end the test, and the call still goes on to the library.
    if (!others.empty()) {
      ADD_FAILURE() << name << " was called while " << others
                    << " was still in flight; the client library's calls must not overlap";
    }
  }
  ~InFlight() {
    std::lock_guard<std::mutex> lock(g_mu);
    // Compares pointers, not text. The constructor has added this very pointer, so the search
    // finds an entry; if the same export is in flight twice, either entry will do, as they are
    // equal.
    g_inFlight.erase(std::find(g_inFlight.begin(), g_inFlight.end(), name_));
  }
  // A copy would remove the entry a second time on its destruction, and erase must not be given
  // the end of the list.
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  const char* const name_;
};

// The library's own export of that name.
template <typename Function>
Function Library(const char* name) {
  // RTLD_NEXT searches only the objects loaded after the one making the call, and so skips the
  // definitions below. A search from the start would find the wrapper itself, which would then
  // call itself without end.
  void* f = dlsym(RTLD_NEXT, name);
  if (f == nullptr) {
    std::fprintf(stderr, "the client library's %s is not loaded: %s\n", name, dlerror());
    // There is nothing to pass the call on to, and any result returned instead would be made up,
    // so the whole program stops rather than one test.
    std::abort();
  }
  return reinterpret_cast<Function>(f);
}

}  // namespace
}  // namespace halvet

// Defines one wrapper. The export is looked up on the first call only, and before the call is
// registered, so the lookup does not count as time in the library. The call object lives until the
// library has returned, which keeps the entry in the list for exactly that long. Params and Args
// bring their own parentheses, which keep their commas from splitting the macro's arguments:
// Logout with () and () becomes int Logout () with the body's last line return library ();. The
// name is looked up as written, so the export needs an unmangled C name.
#define HALVET_PASS_ON(Result, Name, Params, Args)                       \
  Result Name Params {                                                   \
    static const auto library = halvet::Library<decltype(&Name)>(#Name); \
    const halvet::InFlight call(#Name);                                  \
    return library Args;                                                 \
  }

// An export without an entry here is called directly and its overlaps go unnoticed, so a new one
// in melvane.h needs a line too. Params must match the header's declaration, from which decltype
// takes the pointer type. Small calls such as GetLastErr and FreeBuffer are counted like the
// queries: fetching an error text on one thread while another is in a query fails the test.
HALVET_PASS_ON(int, SetOptions, (const char* server, const char* port, const char* proxy),
               (server, port, proxy))
HALVET_PASS_ON(int, Login, (const char* coNo, const char* pwd), (coNo, pwd))
HALVET_PASS_ON(int, LoginC, (const char* branchId, const char* coNo, const char* pwd),
               (branchId, coNo, pwd))
HALVET_PASS_ON(int, Logout, (), ())

HALVET_PASS_ON(int, QuerySettledOrder, (const char* beginDate, const char* endDate, char** out),
               (beginDate, endDate, out))
HALVET_PASS_ON(int, QuerySettledOrderSQ, (const char* beginDate, const char* endDate, char** out),
               (beginDate, endDate, out))
HALVET_PASS_ON(int, QuerySettledOrderBySettleDate,
               (const char* beginDate, const char* endDate, char** out), (beginDate, endDate, out))
HALVET_PASS_ON(int, QuerySettledOrderBySettleDateSQ,
               (const char* beginDate, const char* endDate, char** out), (beginDate, endDate, out))
HALVET_PASS_ON(int, QueryTransact, (const char* date, char** out), (date, out))
HALVET_PASS_ON(int, QueryTransactSQ, (const char* date, char** out), (date, out))
HALVET_PASS_ON(int, QueryUnsettledOrder, (char** out), (out))
HALVET_PASS_ON(int, QueryRefund, (const char* beginDate, const char* endDate, char** out),
               (beginDate, endDate, out))

HALVET_PASS_ON(int, QuerySingleOrder, (const char* date, const char* billNo, char** out),
               (date, billNo, out))
HALVET_PASS_ON(int, QuerySingleOrderSpecial, (const char* date, const char* billNo, char** out),
               (date, billNo, out))

HALVET_PASS_ON(void, PageReset, (), ())
HALVET_PASS_ON(int, HasNextPage, (), ())
HALVET_PASS_ON(int, QuerySettledOrderByPage,
               (const char* beginDate, const char* endDate, int count, char** out),
               (beginDate, endDate, count, out))
HALVET_PASS_ON(int, QuerySettledOrderByPageSQ,
               (const char* beginDate, const char* endDate, int count, char** out),
               (beginDate, endDate, count, out))
HALVET_PASS_ON(int, QuerySettledOrderBySettleDateByPage,
               (const char* beginDate, const char* endDate, int count, char** out),
               (beginDate, endDate, count, out))
HALVET_PASS_ON(int, QuerySettledOrderBySettleDateByPageSQ,
               (const char* beginDate, const char* endDate, int count, char** out),
               (beginDate, endDate, count, out))
HALVET_PASS_ON(int, QueryTransactByPage, (const char* date, int count, char** out),
               (date, count, out))
HALVET_PASS_ON(int, QueryTransactByPageSQ, (const char* date, int count, char** out),
               (date, count, out))
HALVET_PASS_ON(int, QueryUnsettledOrderByPage, (int count, char** out), (count, out))
HALVET_PASS_ON(int, QueryRefundByPage,
               (const char* beginDate, const char* endDate, int count, char** out),
               (beginDate, endDate, count, out))

HALVET_PASS_ON(int, SettleOrder, (const char* coNo, const char* billNo, const char* refNo),
               (coNo, billNo, refNo))
HALVET_PASS_ON(int, SettlePartOrder,
               (const char* coNo, const char* billNo, const char* refNo, const char* partAmount),
               (coNo, billNo, refNo, partAmount))
HALVET_PASS_ON(int, CancelOrder, (const char* coNo, const char* billNo, const char* refNo),
               (coNo, billNo, refNo))
HALVET_PASS_ON(int, RefundOrder,
               (const char* date, const char* billNo, const char* amount, const char* desc,
                const char* key),
               (date, billNo, amount, desc, key))

HALVET_PASS_ON(int, CheckInfoFromBank, (const char* keyPath, const char* message),
               (keyPath, message))
HALVET_PASS_ON(int, CheckSignatureFromBank,
               (const char* keyPath, const char* data, const char* signature),
               (keyPath, data, signature))
HALVET_PASS_ON(int, LoadKey, (const unsigned char* der, int length), (der, length))

HALVET_PASS_ON(char*, GenMerchantCode,
               (const char* key, const char* date, const char* branchId, const char* coNo,
                const char* billNo, const char* amount, const char* merchantPara,
                const char* merchantUrl, const char* payer, const char* payee, const char* clientIp,
                const char* goodsType, const char* reserved, char* out),
               (key, date, branchId, coNo, billNo, amount, merchantPara, merchantUrl, payer, payee,
                clientIp, goodsType, reserved, out))

HALVET_PASS_ON(int, FreeBuffer, (char* buffer), (buffer))
HALVET_PASS_ON(const char*, GetLastErr, (int code), (code))
