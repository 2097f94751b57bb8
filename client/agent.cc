#include "agent.h"

#include <algorithm>
#include <cstring>

#include "status.h"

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
  // Sessions and authorities belong to the options they were made under.
  ForgetConnections();
  return kSuccess;
}

void CAgent::ForgetConnections() { connections_.Clear(); }

const char* CAgent::GetLastErr(int code) noexcept {
  if (code < 0 || code >= kStatusCount) code = kUnknownError;
  // Composed straight into errBuf, cut at its size in bytes: a double-byte
  // character may be cut in two at the end.
  size_t n = 0;
  const auto append = [this, &n](const char* text, size_t length) {
    const size_t take = std::min(length, sizeof(errBuf) - 1 - n);
    std::memcpy(errBuf + n, text, take);
    n += take;
  };
  append(ErrorMessages[code], std::strlen(ErrorMessages[code]));
  if (!lastError.empty()) {
    append(": ", 2);
    append(lastError.data(), lastError.size());
  }
  errBuf[n] = '\0';
  return errBuf;
}

void CAgent::SetDetail(const char* text) noexcept {
  try {
    lastError = text;
  } catch (...) {
    lastError.clear();
  }
}

void CAgent::ClearDetail() noexcept { lastError.clear(); }

void CAgent::PageReset() noexcept {
  hasNextPage = 1;
  pagePos.clear();
}

int CAgent::HasNextPage() const noexcept { return hasNextPage; }

}  // namespace melvane
