#include "client/agent.h"

#include <algorithm>
#include <cstring>

#include "client/status.h"

namespace melvane {

CAgent::CAgent()
    : hasNextPage(0), useHttps(1), path("Corvina/BaseHttp.dll?"), loggedIn(0), errBuf() {}

CAgent::~CAgent() = default;

int CAgent::SetOptions(const char* server_, const char* port_, const char* proxy_) {
  lastError.clear();
  if (server_ == nullptr) return kBadParameters;
  server = server_;
  port = port_ != nullptr ? port_ : "443";
  // A null proxy keeps the one set before; an empty text removes it.
  if (proxy_ != nullptr) proxy = proxy_;
  return kSuccess;
}

const char* CAgent::GetLastErr(int code) {
  if (code < 0 || code >= kStatusCount) code = kUnknownError;
  std::string message = ErrorMessages[code];
  if (!lastError.empty()) {
    message += ": ";
    message += lastError;
  }
  // A byte count: a double-byte character may be cut in two at the end.
  const size_t n = std::min(message.size(), sizeof(errBuf) - 1);
  std::memcpy(errBuf, message.data(), n);
  errBuf[n] = '\0';
  return errBuf;
}

void CAgent::PageReset() {
  hasNextPage = 1;
  pagePos.clear();
}

int CAgent::HasNextPage() const { return hasNextPage; }

}  // namespace melvane
