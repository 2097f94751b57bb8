/*
 * Runs a merchant server for each test on a free loopback address, with a certificate from one
 * authority that the whole suite shares. The suite's set-up has to come first, since StartServer
 * issues from that authority.
 */
#include "sandbox/merchant-server/merchant_fixture.h"

#include <memory>

#include "sandbox/testing/loopback.h"
#include "sandbox/testing/trusted_ca.h"

namespace sandbox {

namespace {

std::unique_ptr<TrustedTestCa> g_trust;

}  // namespace

void MerchantServerTest::SetUpTestSuite() {
  g_trust = std::make_unique<TrustedTestCa>("merchant-test");
}

void MerchantServerTest::TearDownTestSuite() { g_trust.reset(); }

const TestCa& MerchantServerTest::Ca() { return g_trust->ca(); }

void MerchantServerTest::TearDown() {
  // A test that never called StartServer has no server to stop.
  if (server_) server_->Stop();
}

void MerchantServerTest::StartServer(const std::string& keyFile, const std::string& certHost,
                                     bool expired) {
  host_ = FreeLoopbackHost({80, 443});
  // An empty certHost gives a certificate that matches the address; any other name lets a test
  // provoke a mismatch.
  const Credentials creds = g_trust->ca().Issue(certHost.empty() ? host_ : certHost, expired);
  server_ = std::make_unique<MerchantServer>(creds.cert.get(), creds.key.get(), keyFile);
  server_->Start(host_);
}

std::string MerchantServerTest::Url(bool secure, const std::string& path) const {
  return (secure ? "https://" : "http://") + host_ + path;
}

}  // namespace sandbox
