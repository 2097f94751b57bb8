// A fixture for the tool's tests: the stand-in payment server over real TLS
// on port 443 of a loopback address of the test's own (the tool always asks
// the bank's port), found by the tool through HALVET_SERVER; a throw-away
// authority trusted through SSL_CERT_FILE; and a fresh working directory,
// where the tool keeps its configuration file, with a data directory in it.
#ifndef TOOLS_ORDER_DOWNLOAD_TESTING_BANK_SERVER_TEST_H_
#define TOOLS_ORDER_DOWNLOAD_TESTING_BANK_SERVER_TEST_H_

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "sandbox/payment-server/payment_server.h"
#include "sandbox/testing/environment_setting.h"

namespace halvet {

// The merchant the server knows: branch 0755, merchant 000054, user 9999,
// password 888888.
extern const sandbox::Merchant kTestMerchant;

// Made-up records for the server, numbered from 1: settled orders traded
// on 20240301 to 20240328, every other one settled on 20240315 and the rest
// the day after, of every status;
// unsettled orders; refunds made on 20240305 to 20240309.
void AddSettledOrders(sandbox::PaymentServer& server, int n);
void AddUnsettledOrders(sandbox::PaymentServer& server, int n);
void AddRefunds(sandbox::PaymentServer& server, int n);

// The data file and the summary file (after its header) that a download of
// the server's records must give, reckoned in cents from the records.
struct ExpectedFiles {
  std::string data;
  std::string summary;
};
// Settled orders traded in [begin, end] (settled on begin when bySettleDate).
ExpectedFiles ExpectedSettled(const sandbox::PaymentServer& server, bool bySettleDate,
                              bool keepSerial, const std::string& begin, const std::string& end);
ExpectedFiles ExpectedUnsettled(const sandbox::PaymentServer& server);
// Refunds made in [begin, end].
ExpectedFiles ExpectedRefunds(const sandbox::PaymentServer& server, const std::string& begin,
                              const std::string& end);

class BankServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Logs on through the library as the tool does.
  void LogOn();

  // The whole content of a file; fails the test when it cannot be read.
  static std::string ReadFile(const std::string& path);

  std::unique_ptr<sandbox::PaymentServer> server_;
  std::string host_;
  // HALVET_SERVER names the stand-in while the test runs.
  std::unique_ptr<sandbox::EnvironmentSetting> serverSetting_;
  std::string workDir_;  // the current directory during the test
  std::string dataDir_;  // an existing directory inside it
};

}  // namespace halvet

#endif  // TOOLS_ORDER_DOWNLOAD_TESTING_BANK_SERVER_TEST_H_
