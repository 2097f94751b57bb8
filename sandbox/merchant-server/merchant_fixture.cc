#include "sandbox/merchant-server/merchant_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include "sandbox/testing/loopback.h"
#include "sandbox/testing/pki.h"

namespace sandbox {

namespace {

TestCa* g_ca = nullptr;
std::string g_dir;
std::string g_caFile;

}  // namespace

void MerchantServerTest::SetUpTestSuite() {
  g_ca = new TestCa();
  char dir[] = "/tmp/merchant-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  g_dir = dir;
  g_caFile = g_dir + "/ca.pem";
  g_ca->WriteCert(g_caFile);
  setenv("SSL_CERT_FILE", g_caFile.c_str(), 1);
}

void MerchantServerTest::TearDownTestSuite() {
  unlink(g_caFile.c_str());
  rmdir(g_dir.c_str());
  delete g_ca;
  g_ca = nullptr;
}

void MerchantServerTest::TearDown() {
  if (server_) server_->Stop();
}

void MerchantServerTest::StartServer(const std::string& keyFile, const std::string& certHost,
                                     bool expired) {
  host_ = FreeLoopbackHost({80, 443});
  const Credentials creds = g_ca->Issue(certHost.empty() ? host_ : certHost, expired);
  server_ = std::make_unique<MerchantServer>(creds.cert.get(), creds.key.get(), keyFile);
  server_->Start(host_);
}

std::string MerchantServerTest::Url(bool secure, const std::string& path) const {
  return (secure ? "https://" : "http://") + host_ + path;
}

}  // namespace sandbox
