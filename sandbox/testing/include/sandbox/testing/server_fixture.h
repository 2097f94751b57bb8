// A test fixture that runs a stand-in payment server over real TLS on
// 127.0.0.1 for each test, with a throw-away authority that the process
// trusts through SSL_CERT_FILE, and one merchant ready to log on. What it
// sets up it takes down again: the server after each test, the authority and
// the environment after the suite.
#ifndef SANDBOX_TESTING_SERVER_FIXTURE_H_
#define SANDBOX_TESTING_SERVER_FIXTURE_H_

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/environment_setting.h"
#include "sandbox/testing/pki.h"

namespace sandbox {

// The merchant every fixture's server knows.
extern const Merchant kMerchant;

class PaymentServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The authority that signs every certificate of the run, and the file the
  // process trusts it through.
  static const TestCa& Ca();
  static const std::string& CaFile();

  // Another server over the same authority, for tests that need a second
  // one (another address, an expired certificate); started at once.
  std::unique_ptr<PaymentServer> StartServer(const std::string& host, bool expired = false,
                                             const std::string& certHost = "");

  std::string PortText() const { return std::to_string(server_->port()); }

  std::unique_ptr<PaymentServer> server_;
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort();

}  // namespace sandbox

#endif  // SANDBOX_TESTING_SERVER_FIXTURE_H_
