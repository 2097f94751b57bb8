/*
 * Checks the logon fields and logs on through the client library. DoLogin sets the server and
 * proxy first and sends the account only once that has worked. A failure leaves its message in
 * m_strError and the form not logged on, so the next call starts again from the checks.
 */
#include "tools/order-download/login_form.h"

#include <cstdlib>

#include "input_checks.h"
#include "library_message.h"
#include "melvane.h"
#include "tools/common/gbk.h"
#include "tools/order-download/texts.h"

namespace halvet {

const char kBuiltInServerHost[] = HALVET_SERVER_HOST;

std::string ServerHost() {
  const char* host = std::getenv("HALVET_SERVER");
  if (host != nullptr && *host != '\0') return host;
  return kBuiltInServerHost;
}

bool LoginForm::ValidateInput() {
  struct Check {
    bool failed;
    const char* message;
  };
  // The first failed row gives the message, so order matters: an empty branch number also fails
  // the second row.
  const Check checks[] = {
      {m_strBranchNo.empty(), texts::kEnterBranchNo},
      {m_strBranchNo.size() != 4 || !IsAllDigits(m_strBranchNo), texts::kBadBranchNo},
      {m_strMerchantNo.empty(), texts::kEnterMerchantNo},
      {m_strMerchantNo.size() != 6 || !IsAllDigits(m_strMerchantNo), texts::kBadMerchantNo},
      {m_strUserNo.size() != 4 || !IsAllDigits(m_strUserNo), texts::kBadUserNo},
      {m_strPassword.empty(), texts::kEnterPassword},
      {m_strPassword.size() > 6 || !IsAllDigits(m_strPassword), texts::kBadPassword},
  };
  for (const Check& check : checks) {
    if (check.failed) {
      m_strError = check.message;
      return false;
    }
  }
  return true;
}

bool LoginForm::DoLogin() {
  if (m_bLoggedIn) return true;
  if (!ValidateInput()) return false;

  const std::string server = tools::Utf8ToGbk(ServerHost());
  std::string proxy = tools::Utf8ToGbk(m_strProxy);
  // A port without a host is ignored.
  if (!proxy.empty() && !m_strProxyPort.empty()) proxy += ":" + m_strProxyPort;
  // No port: the bank's port stays 443.
  const char* proxyArg = proxy.empty() ? (m_bProxySet ? "" : nullptr) : proxy.c_str();
  int status = SetOptions(server.c_str(), nullptr, proxyArg);
  if (status != 0) {
    m_strError = LibraryMessage(status);
    return false;
  }
  // Noted before LoginC, so that a retry after a failed logon can still clear the proxy.
  m_bProxySet = !proxy.empty();

  const std::string coNo = m_strMerchantNo + m_strUserNo;
  status = LoginC(m_strBranchNo.c_str(), coNo.c_str(), m_strPassword.c_str());
  if (status != 0) {
    m_strError = LibraryMessage(status);
    return false;
  }
  m_bLoggedIn = true;
  return true;
}

}  // namespace halvet
