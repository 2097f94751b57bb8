// A test fixture that runs a stand-in merchant server on ports 80 and 443 of
// a loopback address of the test's own, with a throw-away authority that the
// process trusts through SSL_CERT_FILE for the suite, after which the
// environment is as it was.
#ifndef SANDBOX_MERCHANT_SERVER_MERCHANT_FIXTURE_H_
#define SANDBOX_MERCHANT_SERVER_MERCHANT_FIXTURE_H_

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "sandbox/merchant-server/merchant_server.h"
#include "sandbox/testing/pki.h"

namespace sandbox {

class MerchantServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void TearDown() override;

  // The authority that signs every certificate of the suite.
  static const TestCa& Ca();

  // Starts server_ on host_ with the bank key file keyFile; its certificate
  // names certHost (default: host_) and has expired when expired is set.
  void StartServer(const std::string& keyFile, const std::string& certHost = "",
                   bool expired = false);

  // "http://" or "https://", host_ and path.
  std::string Url(bool secure, const std::string& path) const;

  std::string host_;
  std::unique_ptr<MerchantServer> server_;
};

}  // namespace sandbox

#endif  // SANDBOX_MERCHANT_SERVER_MERCHANT_FIXTURE_H_
