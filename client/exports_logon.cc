// Logon exports.
#include "export_guard.h"
#include "melvane.h"

using melvane::Enter;
using melvane::theApp;

namespace {

// While the HTTP layer is not usable these exports return 17 and Enter leaves the detail alone; an
// exception instead sets the detail and gives the export's own failure code.
constexpr unsigned kRules = melvane::kNeedsHttp | melvane::kSetsDetail;

}  // namespace

int Login(const char* coNo, const char* pwd) {
  return Enter(kRules, int{melvane::kLoginFailed}, [&] { return theApp.agent.Login(coNo, pwd); });
}

int LoginC(const char* branchId, const char* coNo, const char* pwd) {
  return Enter(kRules, int{melvane::kLoginFailed},
               [&] { return theApp.agent.LoginC(branchId, coNo, pwd); });
}

int Logout() {
  return Enter(kRules, int{melvane::kLogoutFailed}, [] { return theApp.agent.Logout(); });
}
