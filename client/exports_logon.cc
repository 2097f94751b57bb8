// Logon exports; their operations arrive with the transport.
#include "client/app.h"
#include "client/include/melvane.h"
#include "client/status.h"

int Login(const char*, const char*) { return melvane::kUnknownError; }

int LoginC(const char*, const char*, const char*) { return melvane::kUnknownError; }

int Logout() { return melvane::kUnknownError; }
