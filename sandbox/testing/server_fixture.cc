#include "sandbox/testing/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "sandbox/testing/trusted_ca.h"

namespace sandbox {

const Merchant kMerchant = {"0755", "0000549999", "888888", "Rk7731"};

namespace {

std::unique_ptr<TrustedTestCa> g_trust;

}  // namespace

void PaymentServerTest::SetUpTestSuite() {
  g_trust = std::make_unique<TrustedTestCa>("melvane-test");
}

void PaymentServerTest::TearDownTestSuite() { g_trust.reset(); }

// This and Ca() dereference g_trust, so they may be called only between SetUpTestSuite and
// TearDownTestSuite.
const std::string& PaymentServerTest::CaFile() { return g_trust->file(); }

const TestCa& PaymentServerTest::Ca() { return g_trust->ca(); }

void PaymentServerTest::SetUp() {
  server_ = StartServer("127.0.0.1");
  server_->AddMerchant(kMerchant);
}

void PaymentServerTest::TearDown() {
  // server_ is still null when StartServer threw in SetUp.
  if (server_) server_->Stop();
}

std::unique_ptr<PaymentServer> PaymentServerTest::StartServer(const std::string& host, bool expired,
                                                              const std::string& certHost) {
  // An empty certHost means the certificate names the host listened on; another value produces a
  // name mismatch for clients that check it.
  const Credentials creds = Ca().Issue(certHost.empty() ? host : certHost, expired);
  auto server = std::make_unique<PaymentServer>(creds.cert.get(), creds.key.get());
  server->Start(host);
  return server;
}

int ClosedPort() {
  // Bind a port, note it and close it: nothing listens there afterwards.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  // The port in addr is still 0, so the kernel picks a free one, and getsockname writes that
  // choice back into addr.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    throw std::runtime_error("bind failed");
  }
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace sandbox
