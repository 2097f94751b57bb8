// Logon exports.
#include "client/app.h"
#include "client/include/melvane.h"
#include "client/status.h"

using melvane::theApp;

int Login(const char* coNo, const char* pwd) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.Login(coNo, pwd);
}

int LoginC(const char* branchId, const char* coNo, const char* pwd) {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.LoginC(branchId, coNo, pwd);
}

int Logout() {
  if (!theApp.Usable()) return melvane::kUnknownError;
  return theApp.agent.Logout();
}
