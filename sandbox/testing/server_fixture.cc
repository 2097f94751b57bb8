#include "sandbox/testing/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace sandbox {

const Merchant kMerchant = {"0755", "0000549999", "888888", "Rk7731"};

namespace {

TestCa* g_ca = nullptr;
std::string g_dir;
std::string g_caFile;
EnvironmentSetting* g_certFile = nullptr;
EnvironmentSetting* g_noProxy = nullptr;

}  // namespace

EnvironmentSetting::EnvironmentSetting(const char* name, const char* value) : name_(name) {
  const char* old = getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

EnvironmentSetting::~EnvironmentSetting() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

void PaymentServerTest::SetUpTestSuite() {
  g_ca = new TestCa();
  char dir[] = "/tmp/melvane-test-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  g_dir = dir;
  g_caFile = g_dir + "/ca.pem";
  g_ca->WriteCert(g_caFile);
  g_certFile = new EnvironmentSetting("SSL_CERT_FILE", g_caFile.c_str());
  // A proxy named in the environment must not carry loopback traffic away.
  g_noProxy = new EnvironmentSetting("NO_PROXY", "127.0.0.0/8,localhost");
}

void PaymentServerTest::TearDownTestSuite() {
  delete g_noProxy;
  g_noProxy = nullptr;
  delete g_certFile;
  g_certFile = nullptr;
  unlink(g_caFile.c_str());
  rmdir(g_dir.c_str());
  delete g_ca;
  g_ca = nullptr;
}

const std::string& PaymentServerTest::CaFile() { return g_caFile; }

const TestCa& PaymentServerTest::Ca() { return *g_ca; }

void PaymentServerTest::SetUp() {
  server_ = StartServer("127.0.0.1");
  server_->AddMerchant(kMerchant);
}

void PaymentServerTest::TearDown() {
  if (server_) server_->Stop();
}

std::unique_ptr<PaymentServer> PaymentServerTest::StartServer(const std::string& host, bool expired,
                                                              const std::string& certHost) {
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
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    throw std::runtime_error("bind failed");
  }
  close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace sandbox
