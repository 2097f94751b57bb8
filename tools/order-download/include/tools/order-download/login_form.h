// The logon dialog's values and what it does with them, apart from its
// widgets: the checks of the fields, the connection options and the logon.
#ifndef TOOLS_ORDER_DOWNLOAD_LOGIN_FORM_H_
#define TOOLS_ORDER_DOWNLOAD_LOGIN_FORM_H_

#include <string>

namespace halvet {

// The payment server's host the program was built with.
extern const char kBuiltInServerHost[];

// The payment server's host: HALVET_SERVER when it is set and not empty,
// else the host the program was built with.
std::string ServerHost();

// Texts are UTF-8, as the dialog holds them.
class LoginForm {
 public:
  // Runs the checks in their order; on false m_strError says what is wrong.
  bool ValidateInput();

  // Logs on once: the checks, SetOptions with the server's host, the
  // default port and the proxy row, then LoginC. On false m_strError holds
  // the reason.
  bool DoLogin();

  std::string m_strBranchNo;
  std::string m_strMerchantNo;
  std::string m_strPassword;
  std::string m_strProxy;      // proxy host, any characters
  std::string m_strProxyPort;  // the proxy's port
  std::string m_strUserNo = "9999";
  bool m_bLoggedIn = false;
  std::string m_strError;

 private:
  // Whether the last SetOptions named a proxy, which an empty proxy row must
  // then remove rather than keep.
  bool m_bProxySet = false;
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_LOGIN_FORM_H_
